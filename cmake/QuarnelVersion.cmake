# Run at every build (cmake -P): writes the header that holds the version text, the project's
# version followed by the git commit when the source is a checkout of its own. The header is
# rewritten only when the text changes, so a build at the same commit recompiles nothing.
# In: QUARNEL_SOURCE_DIR, QUARNEL_VERSION, QUARNEL_VERSION_HEADER.
set(VersionText "${QUARNEL_VERSION}")

find_package(Git QUIET)
if(GIT_FOUND)
  execute_process(
    COMMAND "${GIT_EXECUTABLE}" -C "${QUARNEL_SOURCE_DIR}" rev-parse --show-toplevel --short=12 HEAD
    OUTPUT_VARIABLE GitAnswer
    RESULT_VARIABLE GitResult
    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  string(REPLACE "\n" ";" GitAnswer "${GitAnswer}")
  list(LENGTH GitAnswer GitAnswerCount)
  # A source tree unpacked inside some other checkout must not take that checkout's commit.
  if(GitResult EQUAL 0 AND GitAnswerCount EQUAL 2)
    list(GET GitAnswer 0 TopLevel)
    list(GET GitAnswer 1 Commit)
    file(REAL_PATH "${TopLevel}" TopLevel)
    file(REAL_PATH "${QUARNEL_SOURCE_DIR}" SourceDir)
    if(TopLevel STREQUAL SourceDir)
      execute_process(
        COMMAND "${GIT_EXECUTABLE}" -C "${QUARNEL_SOURCE_DIR}" status --porcelain
                --untracked-files=no
        OUTPUT_VARIABLE Changes
        RESULT_VARIABLE GitResult
        ERROR_QUIET)
      if(NOT GitResult EQUAL 0 OR NOT Changes STREQUAL "")
        string(APPEND Commit "-dirty")
      endif()
      string(APPEND VersionText " (${Commit})")
    endif()
  endif()
endif()

set(Header "// Made by cmake/QuarnelVersion.cmake at build time.\n"
           "#pragma once\n#define QUARNEL_VERSION_TEXT \"${VersionText}\"\n")
string(CONCAT Header ${Header})
set(OldHeader "")
if(EXISTS "${QUARNEL_VERSION_HEADER}")
  file(READ "${QUARNEL_VERSION_HEADER}" OldHeader)
endif()
if(NOT OldHeader STREQUAL Header)
  file(WRITE "${QUARNEL_VERSION_HEADER}" "${Header}")
endif()
