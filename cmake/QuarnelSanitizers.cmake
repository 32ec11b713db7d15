# QUARNEL_SANITIZE applies to everything built here, tests included, so one build folder per
# sanitizer set keeps the plain build untouched.
if(QUARNEL_SANITIZE)
  set(QUARNEL_SANITIZER_FLAGS -fsanitize=${QUARNEL_SANITIZE} -fno-omit-frame-pointer)
  if(QUARNEL_SANITIZE MATCHES "address|undefined")
    list(APPEND QUARNEL_SANITIZER_FLAGS -fno-sanitize-recover=all)
  endif()
  add_compile_options(${QUARNEL_SANITIZER_FLAGS})
  add_link_options(${QUARNEL_SANITIZER_FLAGS})
  add_compile_definitions(QUARNEL_SANITIZED=1)
endif()
