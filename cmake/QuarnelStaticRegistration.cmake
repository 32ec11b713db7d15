# Static registrations (a module's name and initializer, a feature) are objects in translation
# units that nothing refers to. From a static library the linker takes only the object files that
# resolve a reference, so it would silently drop them. quarnel_keep_static_registrations links
# the given static library whole into every executable that links it, directly or through other
# libraries, so no registration anywhere in that library can be lost, whichever file it is in.
#
#   quarnel_keep_static_registrations(<library>)
#
# Call it once, after add_library, for every library that holds registrations: QuarnelCore (the
# runtime's modules) and QuarnelCrypto ("PlatformCrypto" and "EngineCryptoFeature"). The library
# stays a normal link item as well; its second appearance adds nothing.
function(quarnel_keep_static_registrations Library)
  if(MSVC)
    target_link_options(${Library} INTERFACE "LINKER:/WHOLEARCHIVE:$<TARGET_FILE:${Library}>")
  elseif(APPLE)
    target_link_options(${Library} INTERFACE "LINKER:-force_load,$<TARGET_FILE:${Library}>")
  else()
    target_link_options(${Library} INTERFACE
      "LINKER:--whole-archive,$<TARGET_FILE:${Library}>,--no-whole-archive")
  endif()
endfunction()
