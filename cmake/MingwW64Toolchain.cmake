# Cross-compiles for 64-bit Windows with Debian's mingw-w64 (the -posix thread model, whose
# libstdc++ has std::thread and std::mutex) and runs the results under Wine.
#
#   cmake -S . -B build/windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/MingwW64Toolchain.cmake
#
# scripts/windows-deps.sh builds OpenSSL's libcrypto, tbbmalloc and GoogleTest for this target;
# hand the folders it prints to CMake as -DQUARNEL_WINDOWS_DEPS=<list>.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(QUARNEL_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${QUARNEL_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QUARNEL_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${QUARNEL_MINGW_PREFIX}-windres)

# Only the target's own folders, and the prefixes handed in, may supply libraries and headers:
# the build machine's Linux libraries must never be found.
set(CMAKE_FIND_ROOT_PATH /usr/${QUARNEL_MINGW_PREFIX} ${QUARNEL_WINDOWS_DEPS})
set(CMAKE_PREFIX_PATH ${QUARNEL_WINDOWS_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Debian's wine64 package installs the loader here and puts no wine64 on the PATH.
find_program(QUARNEL_WINE64 NAMES wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
find_program(QUARNEL_WINE64 NAMES wine64 wine)
if(QUARNEL_WINE64 AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
  # Every run, test discovery included, uses the build's own prefix (made once before any test,
  # cmake/QuarnelWindows.cmake), prints none of Wine's debug lines, and never offers to install
  # the .NET or HTML engines.
  set(QUARNEL_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
  set(CMAKE_CROSSCOMPILING_EMULATOR env WINEPREFIX=${QUARNEL_WINEPREFIX} WINEDEBUG=-all
    "WINEDLLOVERRIDES=mscoree,mshtml=" ${QUARNEL_WINE64})
endif()
