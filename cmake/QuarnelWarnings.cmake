# Every target of the project compiles with warnings on and treated as errors.
function(quarnel_set_warnings Target)
  target_compile_options(${Target} PRIVATE -Wall -Wextra -Werror -Wno-unused-parameter)
endfunction()
