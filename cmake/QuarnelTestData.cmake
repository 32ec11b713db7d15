# Where the shared test vectors are. They live beside the repository, never inside it: next to
# this source tree, or next to the repository this tree was cloned from when that is a local
# folder. Override with -DQUARNEL_TESTDATA_DIR=<folder>.
function(quarnel_find_testdata OutVar)
  set(Candidates "${CMAKE_SOURCE_DIR}/../shared/testdata")
  find_package(Git QUIET)
  if(GIT_EXECUTABLE)
    execute_process(
      COMMAND ${GIT_EXECUTABLE} -C ${CMAKE_SOURCE_DIR} config --get remote.origin.url
      OUTPUT_VARIABLE OriginUrl OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE GitResult)
    if(GitResult EQUAL 0 AND OriginUrl)
      string(REGEX REPLACE "^file://" "" OriginPath "${OriginUrl}")
      get_filename_component(OriginPath "${OriginPath}" ABSOLUTE BASE_DIR "${CMAKE_SOURCE_DIR}")
      # A clone of the bare .git folder names the repository's own folder one level up.
      get_filename_component(OriginName "${OriginPath}" NAME)
      if(OriginName STREQUAL ".git")
        get_filename_component(OriginPath "${OriginPath}" DIRECTORY)
      endif()
      if(IS_DIRECTORY "${OriginPath}")
        get_filename_component(OriginParent "${OriginPath}" DIRECTORY)
        list(APPEND Candidates "${OriginParent}/shared/testdata")
      endif()
    endif()
  endif()
  foreach(Candidate IN LISTS Candidates)
    if(IS_DIRECTORY "${Candidate}")
      get_filename_component(Found "${Candidate}" REALPATH)
      set(${OutVar} "${Found}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${OutVar} "" PARENT_SCOPE)
endfunction()

# quarnel_target_path(<out> <path>): <path> as the built programs see it, for paths compiled into
# them. Under Wine the host's root is drive Z:, and the text is escaped for a C string.
function(quarnel_target_path OutVar Path)
  if(CMAKE_CROSSCOMPILING AND CMAKE_HOST_UNIX)
    string(REPLACE "/" "\\\\" Path "Z:${Path}")
  endif()
  set(${OutVar} "${Path}" PARENT_SCOPE)
endfunction()

if(NOT QUARNEL_TESTDATA_DIR)
  quarnel_find_testdata(QuarnelFoundTestData)
  set(QUARNEL_TESTDATA_DIR "${QuarnelFoundTestData}" CACHE PATH
      "Folder of the AES-GCM and RSA test vectors (aes256gcm_wycheproof.tsv, ...)" FORCE)
endif()
if(NOT QUARNEL_TESTDATA_DIR)
  message(WARNING "Test vectors not found; the vector tests will fail until "
                  "QUARNEL_TESTDATA_DIR names their folder.")
endif()
