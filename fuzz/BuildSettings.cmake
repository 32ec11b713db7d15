# Settings of the fuzz build folder, given as an initial cache: cmake -C fuzz/BuildSettings.cmake.
# Everything is built with clang, with the fuzzer's coverage and both sanitizers, so that the code
# the targets link is instrumented too; only the libraries and the fuzz targets are built.
set(CMAKE_C_COMPILER clang CACHE STRING "")
set(CMAKE_CXX_COMPILER clang++ CACHE STRING "")
set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "")
set(QUARNEL_SANITIZE fuzzer-no-link,address,undefined CACHE STRING "")
set(QUARNEL_BUILD_TESTS OFF CACHE BOOL "")
set(QUARNEL_BUILD_FUZZERS ON CACHE BOOL "")
