# Settings of the Windows build. Programs land in one folder, where the DLLs they load are put
# beside them, as Windows looks for a program's DLLs in its own folder first.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)

if(MINGW)
  # libgcc, libstdc++ and winpthread are linked in, so no mingw DLL has to travel along.
  add_link_options(-static)
endif()

# tbbmalloc stays a DLL (oneTBB does not support a static build on Windows).
foreach(Config IN ITEMS "" _RELEASE _RELWITHDEBINFO _MINSIZEREL _DEBUG)
  get_target_property(QuarnelTbbMallocDll TBB::tbbmalloc IMPORTED_LOCATION${Config})
  if(QuarnelTbbMallocDll)
    break()
  endif()
endforeach()
if(NOT QuarnelTbbMallocDll)
  message(FATAL_ERROR "TBB::tbbmalloc names no DLL")
endif()
file(COPY ${QuarnelTbbMallocDll} DESTINATION ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
# Installed beside Quarnel.exe, where Windows looks first.
install(FILES ${QuarnelTbbMallocDll} DESTINATION bin)

# Under Wine the prefix is made here, once, before any test: tests started in parallel would
# otherwise race to create it.
if(QUARNEL_WINEPREFIX AND NOT EXISTS ${QUARNEL_WINEPREFIX}/system.reg)
  message(STATUS "Creating the Wine prefix ${QUARNEL_WINEPREFIX}")
  execute_process(COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} wineboot -i
    RESULT_VARIABLE WinebootResult OUTPUT_QUIET ERROR_QUIET)
  # wineboot returns before the prefix's server has written everything out.
  execute_process(COMMAND env WINEPREFIX=${QUARNEL_WINEPREFIX} wineserver -w)
  if(NOT WinebootResult EQUAL 0 OR NOT EXISTS ${QUARNEL_WINEPREFIX}/system.reg)
    message(FATAL_ERROR "wineboot -i could not create ${QUARNEL_WINEPREFIX}")
  endif()
endif()
