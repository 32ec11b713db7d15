/*
 * Runs a program as a child process in a given folder, with standard input read from /dev/null and
 * standard output and standard error caught through two pipes, all under one deadline. The parent
 * builds the argument array before fork. The child redirects its streams, changes folder and calls
 * execv, or exits with 127 if any of these fails. The parent reads both pipes until each reaches
 * end of file or the deadline passes, and it kills the child with SIGKILL on timeout. It then
 * polls waitpid every millisecond against the same deadline, and fills ExitCode only for a normal
 * exit within time.
 */
#include "ProcessRunner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace {

void CloseBoth(int Pipe[2]) {
  close(Pipe[0]);
  close(Pipe[1]);
}

}  // namespace

FProcessResult RunProcess(const std::filesystem::path& Program,
                          const std::vector<std::string>& Arguments,
                          const std::filesystem::path& WorkingFolder, int TimeoutSeconds) {
  FProcessResult Result;
  const std::string ProgramText = Program.string();
  const std::string FolderText = WorkingFolder.string();
  // The array is built before fork so that the child has nothing to allocate. The pointers stay
  // valid because ProgramText and Arguments outlive the execv call.
  std::vector<char*> Argv;
  Argv.push_back(const_cast<char*>(ProgramText.c_str()));
  for (const std::string& Argument : Arguments) {
    Argv.push_back(const_cast<char*>(Argument.c_str()));
  }
  Argv.push_back(nullptr);

  int OutPipe[2];
  int ErrPipe[2];
  // With close-on-exec, the exec'd program keeps only the copies that dup2 places on descriptors 1
  // and 2, because dup2 clears that flag on the new descriptor.
  if (pipe2(OutPipe, O_CLOEXEC) != 0) {
    return Result;
  }
  if (pipe2(ErrPipe, O_CLOEXEC) != 0) {
    CloseBoth(OutPipe);
    return Result;
  }
  const pid_t Child = fork();
  if (Child == 0) {
    // Only async-signal-safe calls between fork and exec.
    const int Null = open("/dev/null", O_RDONLY);
    if (Null < 0 || dup2(Null, 0) < 0 || dup2(OutPipe[1], 1) < 0 || dup2(ErrPipe[1], 2) < 0 ||
        chdir(FolderText.c_str()) != 0) {
      _exit(127);
    }
    execv(ProgramText.c_str(), Argv.data());
    _exit(127);
  }
  // The parent must drop its write ends. Otherwise read never returns 0, and the loop waits until
  // the deadline even after the child has exited.
  close(OutPipe[1]);
  close(ErrPipe[1]);
  if (Child < 0) {
    close(OutPipe[0]);
    close(ErrPipe[0]);
    return Result;
  }

  // Both pipes are drained together, so a child filling one of them cannot stall.
  const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(TimeoutSeconds);
  pollfd Streams[2] = {{OutPipe[0], POLLIN, 0}, {ErrPipe[0], POLLIN, 0}};
  std::string* Sinks[2] = {&Result.StandardOutput, &Result.StandardError};
  int Open = 2;
  while (Open > 0) {
    // For example, 60 seconds left gives a poll timeout of 60000 milliseconds.
    const auto Left = std::chrono::duration_cast<std::chrono::milliseconds>(
        Deadline - std::chrono::steady_clock::now());
    if (Left.count() <= 0) {
      Result.bTimedOut = true;
      kill(Child, SIGKILL);
      break;
    }
    const int Ready = poll(Streams, 2, static_cast<int>(Left.count()));
    // An interrupted poll leaves Ready at -1, so the inner loop is skipped and the loop tries
    // again with the time that is left.
    if (Ready < 0 && errno != EINTR) {
      break;
    }
    for (int Index = 0; Index < 2 && Ready > 0; ++Index) {
      // poll ignores negative descriptors, so a closed stream reports no events.
      if (Streams[Index].fd < 0 || Streams[Index].revents == 0) {
        continue;
      }
      char Chunk[4096];
      const ssize_t Read = read(Streams[Index].fd, Chunk, sizeof(Chunk));
      if (Read > 0) {
        Sinks[Index]->append(Chunk, static_cast<size_t>(Read));
      } else if (Read == 0 || errno != EINTR) {
        close(Streams[Index].fd);
        Streams[Index].fd = -1;
        --Open;
      }
    }
  }
  // After a timeout or a poll failure, some read ends are still open.
  for (pollfd& Stream : Streams) {
    if (Stream.fd >= 0) {
      close(Stream.fd);
    }
  }

  // A child that closed its streams may still run; the same deadline holds for its end.
  int Status = 0;
  for (;;) {
    // WNOHANG lets the deadline be checked. After the deadline, SIGKILL is sent again every
    // millisecond until the child is reaped.
    const pid_t Ended = waitpid(Child, &Status, WNOHANG);
    if (Ended == Child) {
      break;
    }
    if (Ended < 0 && errno != EINTR) {
      return Result;
    }
    if (std::chrono::steady_clock::now() >= Deadline) {
      Result.bTimedOut = true;
      kill(Child, SIGKILL);
    }
    usleep(1000);
  }
  // A timed-out or signalled child keeps the default ExitCode.
  if (!Result.bTimedOut && WIFEXITED(Status)) {
    Result.ExitCode = WEXITSTATUS(Status);
  }
  return Result;
}
