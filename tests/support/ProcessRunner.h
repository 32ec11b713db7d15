// Starts a program as a child process and collects what it printed and how it ended.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct FProcessResult {
  std::string StandardOutput;
  std::string StandardError;
  // The exit code; -1 when the program could not start, ended on a signal or was stopped.
  int ExitCode = -1;
  // The signal that ended the program; 0 when it exited or was killed at the time limit.
  int Signal = 0;
  // The program outlived the time limit and was killed.
  bool bTimedOut = false;
  // Windows programs end their lines in CR LF; there the output texts above hold each as the LF
  // the Linux build prints, and this tells whether every line of standard output ended so.
  bool bLinesEndInCrLf = true;
  // With FProcessSettings::TypedAtTerminal: what the terminal showed while the text was typed,
  // and whether it echoed typing again once the program had ended.
  std::string TerminalShown;
  bool bTerminalEchoesAtEnd = false;
};

// Faults and limits a run can put on the child.
struct FProcessSettings {
  int TimeoutSeconds = 60;
  // The child's largest file size in bytes (RLIMIT_FSIZE), with SIGXFSZ ignored, so that a write
  // beyond it fails with EFBIG instead of ending the program. Negative: no limit.
  int64_t FileSizeLimit = -1;
  // When set, the child runs traced and is held after its first successful read of this file
  // while AfterFirstRead runs (given the child's process id), so a test can change the file or
  // look at the process at that exact point. The child's output must then fit in the pipes
  // (64 KiB each); its leak check is off, as it needs ptrace.
  std::filesystem::path HoldAfterFirstReadOf;
  std::function<void(int ProcessId)> AfterFirstRead;
  // The bytes the child reads from standard input (at most 64 KiB); empty input when unset.
  std::optional<std::string> StandardInput;
  // When set instead, standard input is a terminal, and this text is typed at it once the child
  // has turned the terminal's echo off (or the time limit has passed).
  std::optional<std::string> TypedAtTerminal;
  // Above 0 with TypedAtTerminal: this signal is sent in place of the typing.
  int SignalAtPrompt = 0;
  // "NAME=value" entries added to the child's environment.
  std::vector<std::string> Environment;
  // The child's file creation mask; negative: the parent's.
  int Umask = -1;
  // Non-negative: the child runs as this user, in its group alone (which takes root), so that a
  // test run as root can show what an unprivileged user meets, such as a folder it may not list.
  int UserId = -1;
  int GroupId = -1;
  // The child's standard output is a pipe whose reading end is closed at once, so that every
  // write to it fails (with SIGPIPE, unless the child ignores it).
  bool bStandardOutputClosed = false;
  // Runs on a thread of its own, with the child's process id, while the child runs; the run
  // waits for it before it returns.
  std::function<void(int ProcessId)> WhileRunning;
  // Called on the thread that reads the child's output whenever standard error shows more, with
  // all it has shown so far, so that a WhileRunning can wait for something to show.
  std::function<void(const std::string& StandardError)> OnStandardError;
  // Above 0: standard error is a pseudo-terminal this many columns wide, and StandardError holds
  // what the terminal showed; with bOutputOnTerminal standard output shows there as well (its
  // line breaks as the terminal sends them, "\r\n").
  int TerminalColumns = 0;
  bool bOutputOnTerminal = false;
  // When set, standard error goes to this file instead.
  std::filesystem::path StandardErrorFile;
};

// Runs Program with Arguments (bytes passed as they are) in WorkingFolder, standard input empty,
// and waits at most TimeoutSeconds for it to end. The child has the parent's environment without
// QUARNEL_KEY, so a key exported in a developer's shell changes no outcome. A child whose set-up
// fails before the program starts exits with 127 and names the failed step on its standard error.
FProcessResult RunProcess(const std::filesystem::path& Program,
                          const std::vector<std::string>& Arguments,
                          const std::filesystem::path& WorkingFolder,
                          const FProcessSettings& Settings);
inline FProcessResult RunProcess(const std::filesystem::path& Program,
                                 const std::vector<std::string>& Arguments,
                                 const std::filesystem::path& WorkingFolder,
                                 int TimeoutSeconds = 60) {
  FProcessSettings Settings;
  Settings.TimeoutSeconds = TimeoutSeconds;
  return RunProcess(Program, Arguments, WorkingFolder, Settings);
}

// Whether a child started by RunProcess has not ended yet; for WhileRunning, during which the
// child is never reaped, so its id stays its own.
bool IsRunning(int ProcessId);

// Waits until a child started by RunProcess, sent a stop signal, has stopped in all its threads
// (true) or has ended (false); for WhileRunning. Neither is reaped.
bool WaitUntilStopped(int ProcessId);
