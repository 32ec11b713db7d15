// Starts a program as a child process and collects what it printed and how it ended.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

struct FProcessResult {
  std::string StandardOutput;
  std::string StandardError;
  // The exit code; -1 when the program could not start, ended on a signal or was stopped.
  int ExitCode = -1;
  // The program outlived the time limit and was killed.
  bool bTimedOut = false;
};

// Runs Program with Arguments (bytes passed as they are) in WorkingFolder, standard input empty,
// and waits at most TimeoutSeconds for it to end.
FProcessResult RunProcess(const std::filesystem::path& Program,
                          const std::vector<std::string>& Arguments,
                          const std::filesystem::path& WorkingFolder, int TimeoutSeconds = 60);
