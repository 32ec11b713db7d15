# quarnel_label_tests(<target> <label> <suite>...): gives the discovered tests of the named
# suites of <target> a ctest label, so that `ctest -L <label>` runs just them.
#
# The tests exist only once ctest reads the list that gtest_discover_tests wrote, so the label
# is set by a small script that ctest includes after that list; the script is scheduled at the
# end of the directory that discovers the tests.
function(quarnel_label_tests Target Label)
  list(JOIN ARGN "|" Suites)
  set(Script "${CMAKE_CURRENT_BINARY_DIR}/${Target}_${Label}_labels.cmake")
  file(WRITE "${Script}"
    "foreach(Test IN LISTS ${Target}_TESTS)\n"
    "  if(Test MATCHES \"^(${Suites})\\\\.\")\n"
    "    set_tests_properties(\"\${Test}\" PROPERTIES LABELS ${Label})\n"
    "  endif()\n"
    "endforeach()\n")
  # Deferred arguments are expanded only when the call runs, so the paths are written in now.
  set(TestsDirectory "${PROJECT_SOURCE_DIR}/tests")
  cmake_language(EVAL CODE
    "cmake_language(DEFER DIRECTORY \"${TestsDirectory}\" CALL set_property DIRECTORY
       \"${TestsDirectory}\" APPEND PROPERTY TEST_INCLUDE_FILES \"${Script}\")")
endfunction()
