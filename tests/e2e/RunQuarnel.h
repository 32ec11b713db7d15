// Runs the built Quarnel for the end-to-end tests.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ProcessRunner.h"

// RunProcess on the built binary. When QUARNEL_TEST_JOBS is set, "-jobs <value>" goes before the
// test's own arguments, so that the whole suite runs at that worker count; a test's own -jobs,
// later on the line, still wins.
inline FProcessResult RunQuarnel(const std::vector<std::string>& Arguments,
                                 const std::filesystem::path& WorkingFolder,
                                 const FProcessSettings& Settings = FProcessSettings()) {
  const char* Jobs = std::getenv("QUARNEL_TEST_JOBS");
  if (Jobs == nullptr || *Jobs == 0) {
    return RunProcess(QUARNEL_BINARY, Arguments, WorkingFolder, Settings);
  }
  std::vector<std::string> WithJobs = {"-jobs", Jobs};
  WithJobs.insert(WithJobs.end(), Arguments.begin(), Arguments.end());
  return RunProcess(QUARNEL_BINARY, WithJobs, WorkingFolder, Settings);
}
