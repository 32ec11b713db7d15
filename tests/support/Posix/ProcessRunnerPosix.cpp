// Child processes for tests: output through pipes, a deadline, limits and a traced hold.
#include "../ProcessRunner.h"

#include <elf.h>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <map>
#include <thread>

extern char** environ;

namespace {

using FClock = std::chrono::steady_clock;

void CloseBoth(int Pipe[2]) {
  close(Pipe[0]);
  close(Pipe[1]);
}

bool IsTraced(const FProcessSettings& Settings) {
  return !Settings.HoldAfterFirstReadOf.empty() && Settings.AfterFirstRead;
}

// The parent's environment without a key, and the settings' entries; a traced child's has its leak
// check off, because LeakSanitizer attaches to the process with ptrace at exit, which a traced
// process refuses.
std::vector<std::string> MakeEnvironment(const FProcessSettings& Settings, bool bTraced) {
  std::vector<std::string> Environment;
  bool bHasSanitizerOptions = false;
  for (char** Entry = environ; *Entry != nullptr; ++Entry) {
    if (std::string(*Entry).rfind("QUARNEL_KEY=", 0) == 0) {
      continue;
    }
    Environment.emplace_back(*Entry);
    if (bTraced && Environment.back().rfind("ASAN_OPTIONS=", 0) == 0) {
      Environment.back() += ":detect_leaks=0";
      bHasSanitizerOptions = true;
    }
  }
  if (bTraced && !bHasSanitizerOptions) {
    Environment.emplace_back("ASAN_OPTIONS=detect_leaks=0");
  }
  Environment.insert(Environment.end(), Settings.Environment.begin(), Settings.Environment.end());
  return Environment;
}

std::vector<char*> MakePointers(const std::vector<std::string>& Texts) {
  std::vector<char*> Pointers;
  for (const std::string& Text : Texts) {
    Pointers.push_back(const_cast<char*>(Text.c_str()));
  }
  Pointers.push_back(nullptr);
  return Pointers;
}

// Reads both pipes together until they close, so a child filling one of them cannot stall;
// kills the child at the deadline.
void DrainOutput(pid_t Child, int Out, int Err, FClock::time_point Deadline,
                 const FProcessSettings& Settings, FProcessResult& Result) {
  pollfd Streams[2] = {{Out, POLLIN, 0}, {Err, POLLIN, 0}};
  std::string* Sinks[2] = {&Result.StandardOutput, &Result.StandardError};
  int Open = (Out >= 0) + (Err >= 0);
  while (Open > 0) {
    const auto Left =
        std::chrono::duration_cast<std::chrono::milliseconds>(Deadline - FClock::now());
    if (Left.count() <= 0) {
      Result.bTimedOut = true;
      kill(Child, SIGKILL);
      break;
    }
    const int Ready = poll(Streams, 2, static_cast<int>(Left.count()));
    if (Ready < 0 && errno != EINTR) {
      break;
    }
    for (int Index = 0; Index < 2 && Ready > 0; ++Index) {
      if (Streams[Index].fd < 0 || Streams[Index].revents == 0) {
        continue;
      }
      char Chunk[4096];
      const ssize_t Read = read(Streams[Index].fd, Chunk, sizeof(Chunk));
      if (Read > 0) {
        Sinks[Index]->append(Chunk, static_cast<size_t>(Read));
        if (Index == 1 && Settings.OnStandardError) {
          Settings.OnStandardError(Result.StandardError);
        }
      } else if (Read == 0 || errno != EINTR) {
        close(Streams[Index].fd);
        Streams[Index].fd = -1;
        --Open;
      }
    }
  }
  for (pollfd& Stream : Streams) {
    if (Stream.fd >= 0) {
      close(Stream.fd);
    }
  }
}

// A child that closed its streams may still run; the same deadline holds for its end. False
// when it cannot be waited for.
bool WaitForExit(pid_t Child, FClock::time_point Deadline, FProcessResult& Result, int& Status) {
  for (;;) {
    const pid_t Ended = waitpid(Child, &Status, WNOHANG);
    if (Ended == Child) {
      return true;
    }
    if (Ended < 0 && errno != EINTR) {
      return false;
    }
    if (FClock::now() >= Deadline) {
      Result.bTimedOut = true;
      kill(Child, SIGKILL);
    }
    usleep(1000);
  }
}

// A pseudo-terminal of the given width: the parent reads the master, the child writes to the
// terminal side. False when the system has none to give.
bool OpenTerminal(int Columns, int& Master, int& Terminal) {
  Master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (Master < 0 || grantpt(Master) != 0 || unlockpt(Master) != 0) {
    return false;
  }
  const char* Name = ptsname(Master);
  Terminal = Name != nullptr ? open(Name, O_RDWR | O_NOCTTY | O_CLOEXEC) : -1;
  winsize Size{};
  Size.ws_row = 24;
  Size.ws_col = static_cast<unsigned short>(Columns);
  return Terminal >= 0 && ioctl(Master, TIOCSWINSZ, &Size) == 0;
}

// A pseudo-terminal for the child's standard input: the parent types at the master and watches
// the child's settings through a descriptor of the terminal side of its own.
class FTerminal {
 public:
  FTerminal() = default;
  FTerminal(const FTerminal&) = delete;
  FTerminal& operator=(const FTerminal&) = delete;
  ~FTerminal() {
    for (const int Handle : {Master, Terminal}) {
      if (Handle >= 0) {
        close(Handle);
      }
    }
  }

  bool Open() { return OpenTerminal(80, Master, Terminal); }

  int GetTerminal() const { return Terminal; }

  bool Echoes() const {
    termios Settings{};
    return tcgetattr(Terminal, &Settings) == 0 && (Settings.c_lflag & ECHO) != 0;
  }

  void WaitUntilSilent(FClock::time_point Deadline) const {
    while (Echoes() && FClock::now() < Deadline) {
      usleep(1000);
    }
  }

  void Type(const std::string& Text) const {
    const ssize_t Written = write(Master, Text.data(), Text.size());
    (void)Written;
  }

  // The bytes the terminal has shown so far.
  std::string ReadShown() const {
    fcntl(Master, F_SETFL, fcntl(Master, F_GETFL) | O_NONBLOCK);
    std::string Shown;
    char Chunk[256];
    ssize_t Read = 0;
    while ((Read = read(Master, Chunk, sizeof(Chunk))) > 0) {
      Shown.append(Chunk, static_cast<size_t>(Read));
    }
    return Shown;
  }

 private:
  int Master = -1;
  int Terminal = -1;
};

struct FSyscallRegisters {
  long Number = -1;
  long FirstArgument = -1;
  long Result = -1;
};

// The system call registers of a thread in a syscall stop; on entry the result is meaningless,
// on exit the first argument may be.
bool ReadSyscallRegisters(pid_t Thread, FSyscallRegisters& Registers) {
#if defined(__x86_64__)
  user_regs_struct Values{};
  if (ptrace(PTRACE_GETREGS, Thread, nullptr, &Values) != 0) {
    return false;
  }
  Registers.Number = static_cast<long>(Values.orig_rax);
  Registers.FirstArgument = static_cast<long>(Values.rdi);
  Registers.Result = static_cast<long>(Values.rax);
  return true;
#elif defined(__aarch64__)
  user_regs_struct Values{};
  iovec Vector{&Values, sizeof(Values)};
  if (ptrace(PTRACE_GETREGSET, Thread, NT_PRSTATUS, &Vector) != 0) {
    return false;
  }
  Registers.Number = static_cast<long>(Values.regs[8]);
  Registers.FirstArgument = static_cast<long>(Values.regs[0]);
  Registers.Result = static_cast<long>(Values.regs[0]);
  return true;
#else
  (void)Thread;
  (void)Registers;
  return false;
#endif
}

bool IsOpenOn(pid_t Child, long Descriptor, const std::filesystem::path& File) {
  std::error_code Error;
  const std::filesystem::path Target = std::filesystem::read_symlink(
      "/proc/" + std::to_string(Child) + "/fd/" + std::to_string(Descriptor), Error);
  return !Error && Target == File;
}

// Resumes every stop of the child's threads until the child ends, and runs the callback once
// a read of the watched file has returned bytes. Returns the child's wait status, -1 when it
// could not be waited for.
int TraceUntilExit(pid_t Child, const FProcessSettings& Settings) {
  std::error_code Error;
  const std::filesystem::path Watched =
      std::filesystem::canonical(Settings.HoldAfterFirstReadOf, Error);
  struct FThreadState {
    bool bInSyscall = false;
    long Number = -1;
    long Descriptor = -1;
  };
  std::map<pid_t, FThreadState> Threads;
  bool bOptionsSet = false;
  bool bHeld = false;
  for (;;) {
    int Status = 0;
    const pid_t Thread = waitpid(-1, &Status, __WALL);
    if (Thread < 0) {
      if (errno == EINTR) {
        continue;
      }
      return -1;
    }
    if (WIFEXITED(Status) || WIFSIGNALED(Status)) {
      if (Thread == Child) {
        return Status;
      }
      Threads.erase(Thread);
      continue;
    }
    if (!WIFSTOPPED(Status)) {
      continue;
    }
    const int Signal = WSTOPSIG(Status);
    int Deliver = 0;
    if (!bOptionsSet) {
      // The stop after exec: from here on, system calls and new threads are traced too.
      ptrace(PTRACE_SETOPTIONS, Child, nullptr,
             PTRACE_O_TRACESYSGOOD | PTRACE_O_TRACECLONE | PTRACE_O_EXITKILL);
      bOptionsSet = true;
    } else if (Signal == (SIGTRAP | 0x80)) {
      FThreadState& State = Threads[Thread];
      FSyscallRegisters Registers;
      if (ReadSyscallRegisters(Thread, Registers)) {
        if (!State.bInSyscall) {
          State.Number = Registers.Number;
          State.Descriptor = Registers.FirstArgument;
        } else if (!bHeld && (State.Number == SYS_read || State.Number == SYS_pread64) &&
                   Registers.Result > 0 && IsOpenOn(Child, State.Descriptor, Watched)) {
          Settings.AfterFirstRead(static_cast<int>(Child));
          bHeld = true;
        }
      }
      State.bInSyscall = !State.bInSyscall;
    } else if ((Status >> 16) != 0 || Signal == SIGSTOP) {
      // Event stops, and the stop a new thread starts with, are the tracer's, not the program's.
    } else {
      Deliver = Signal;
    }
    ptrace(bHeld ? PTRACE_CONT : PTRACE_SYSCALL, Thread, nullptr,
           reinterpret_cast<void*>(static_cast<intptr_t>(Deliver)));
  }
}

// Between fork and exec: names the step of the child's set-up that failed on its standard error,
// where the test sees it, then ends the child with 127.
[[noreturn]] void FailChildSetUp(const char* Step) {
  const char Prefix[] = "child set-up failed: ";
  ssize_t Ignored = write(2, Prefix, sizeof(Prefix) - 1);
  Ignored = write(2, Step, strlen(Step));
  Ignored = write(2, "\n", 1);
  (void)Ignored;
  _exit(127);
}

}  // namespace

FProcessResult RunProcess(const std::filesystem::path& Program,
                          const std::vector<std::string>& Arguments,
                          const std::filesystem::path& WorkingFolder,
                          const FProcessSettings& Settings) {
  FProcessResult Result;
  const bool bTraced = IsTraced(Settings);
  const std::string ProgramText = Program.string();
  const std::string FolderText = WorkingFolder.string();
  std::vector<std::string> ArgumentTexts{ProgramText};
  ArgumentTexts.insert(ArgumentTexts.end(), Arguments.begin(), Arguments.end());
  const std::vector<char*> Argv = MakePointers(ArgumentTexts);
  const std::vector<std::string> EnvironmentTexts = MakeEnvironment(Settings, bTraced);
  const std::vector<char*> Environment = MakePointers(EnvironmentTexts);
  const rlimit FileSizeLimit{static_cast<rlim_t>(Settings.FileSizeLimit),
                             static_cast<rlim_t>(Settings.FileSizeLimit)};
  struct sigaction Ignore {};
  Ignore.sa_handler = SIG_IGN;

  int OutPipe[2];
  int ErrPipe[2];
  int InPipe[2] = {-1, -1};
  if (pipe2(OutPipe, O_CLOEXEC) != 0) {
    return Result;
  }
  if (pipe2(ErrPipe, O_CLOEXEC) != 0) {
    CloseBoth(OutPipe);
    return Result;
  }
  // A terminal stands in for the error pipe: its master is read instead, and the child writes
  // to its terminal side.
  int Master = -1;
  int Terminal = -1;
  if (Settings.TerminalColumns > 0) {
    if (!OpenTerminal(Settings.TerminalColumns, Master, Terminal)) {
      for (const int Handle : {Master, Terminal}) {
        if (Handle >= 0) {
          close(Handle);
        }
      }
      CloseBoth(OutPipe);
      CloseBoth(ErrPipe);
      return Result;
    }
    close(ErrPipe[1]);
    ErrPipe[1] = Terminal;
    if (Settings.bOutputOnTerminal) {
      close(OutPipe[1]);
      OutPipe[1] = Terminal;
    }
  }
  const std::string ErrorFileText = Settings.StandardErrorFile.string();
  FTerminal InputTerminal;
  if ((Settings.StandardInput && pipe2(InPipe, O_CLOEXEC) != 0) ||
      (Settings.TypedAtTerminal && !InputTerminal.Open())) {
    CloseBoth(OutPipe);
    CloseBoth(ErrPipe);
    return Result;
  }
  const pid_t Child = fork();
  if (Child == 0) {
    // Only async-signal-safe calls between fork and exec. An ignored or blocked signal stays so
    // across exec, so the child starts with every signal at its default and none blocked, as
    // from a shell, whatever the test itself was started under (nohup, a background job).
    struct sigaction Default {};
    Default.sa_handler = SIG_DFL;
    for (int Signal = 1; Signal < NSIG; ++Signal) {
      sigaction(Signal, &Default, nullptr);
    }
    sigset_t NoneBlocked;
    sigemptyset(&NoneBlocked);
    sigprocmask(SIG_SETMASK, &NoneBlocked, nullptr);
    const int Input = Settings.StandardInput     ? InPipe[0]
                      : Settings.TypedAtTerminal ? InputTerminal.GetTerminal()
                                                 : open("/dev/null", O_RDONLY);
    const int Error = ErrorFileText.empty()
                          ? ErrPipe[1]
                          : open(ErrorFileText.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (Input < 0 || Error < 0 || dup2(Input, 0) < 0 || dup2(OutPipe[1], 1) < 0 ||
        dup2(Error, 2) < 0) {
      FailChildSetUp("standard streams");
    }
    if (chdir(FolderText.c_str()) != 0) {
      FailChildSetUp("working folder");
    }
    if (Settings.FileSizeLimit >= 0 && (setrlimit(RLIMIT_FSIZE, &FileSizeLimit) != 0 ||
                                        sigaction(SIGXFSZ, &Ignore, nullptr) != 0)) {
      FailChildSetUp("file size limit");
    }
    // A child ended by SIGQUIT, or a crash, leaves no core file in the test's folder.
    const rlimit NoCore{0, 0};
    if (setrlimit(RLIMIT_CORE, &NoCore) != 0) {
      FailChildSetUp("core file limit");
    }
    if (Settings.Umask >= 0) {
      umask(static_cast<mode_t>(Settings.Umask));
    }
    // The group first: once the user has changed, the process may change nothing else.
    if (Settings.UserId >= 0 &&
        (setgroups(0, nullptr) != 0 ||
         setresgid(static_cast<gid_t>(Settings.GroupId), static_cast<gid_t>(Settings.GroupId),
                   static_cast<gid_t>(Settings.GroupId)) != 0 ||
         setresuid(static_cast<uid_t>(Settings.UserId), static_cast<uid_t>(Settings.UserId),
                   static_cast<uid_t>(Settings.UserId)) != 0)) {
      FailChildSetUp("user");
    }
    if (bTraced && ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) {
      FailChildSetUp("tracing");
    }
    execve(ProgramText.c_str(), Argv.data(), Environment.data());
    FailChildSetUp("exec");
  }
  if (OutPipe[1] != Terminal) {
    close(OutPipe[1]);
  }
  close(ErrPipe[1]);
  if (Settings.StandardInput) {
    // The pipe holds 64 KiB, so this never waits on the child; the parent's own read end keeps
    // a child that is already gone from raising SIGPIPE here.
    if (Child > 0) {
      const ssize_t Written =
          write(InPipe[1], Settings.StandardInput->data(), Settings.StandardInput->size());
      (void)Written;
    }
    CloseBoth(InPipe);
  }
  if (Master >= 0) {
    // The terminal's output is read where the error pipe's would be.
    close(ErrPipe[0]);
    ErrPipe[0] = Master;
    if (Settings.bOutputOnTerminal) {
      close(OutPipe[0]);
      OutPipe[0] = -1;
    }
  }
  if (Child < 0) {
    if (OutPipe[0] >= 0) {
      close(OutPipe[0]);
    }
    close(ErrPipe[0]);
    return Result;
  }

  if (Settings.bStandardOutputClosed) {
    close(OutPipe[0]);
    OutPipe[0] = -1;
  }
  std::thread Watcher;
  if (Settings.WhileRunning) {
    Watcher = std::thread(Settings.WhileRunning, static_cast<int>(Child));
  }
  const auto Deadline = FClock::now() + std::chrono::seconds(Settings.TimeoutSeconds);
  if (Settings.TypedAtTerminal) {
    InputTerminal.WaitUntilSilent(Deadline);
    if (Settings.SignalAtPrompt > 0) {
      kill(Child, Settings.SignalAtPrompt);
    } else {
      InputTerminal.Type(*Settings.TypedAtTerminal);
    }
  }
  int Status = 0;
  if (bTraced) {
    // Only the thread that started a traced child may resume it, so the output is read beside.
    std::thread Reader(DrainOutput, Child, OutPipe[0], ErrPipe[0], Deadline, std::cref(Settings),
                       std::ref(Result));
    Status = TraceUntilExit(Child, Settings);
    Reader.join();
  } else {
    DrainOutput(Child, OutPipe[0], ErrPipe[0], Deadline, Settings, Result);
    // The child is reaped only once the watcher is done, so its process id cannot be reused
    // under the watcher's hands.
    if (Watcher.joinable()) {
      Watcher.join();
    }
    if (!WaitForExit(Child, Deadline, Result, Status)) {
      Status = -1;
    }
  }
  if (Watcher.joinable()) {
    Watcher.join();
  }
  if (Settings.TypedAtTerminal) {
    Result.TerminalShown = InputTerminal.ReadShown();
    Result.bTerminalEchoesAtEnd = InputTerminal.Echoes();
  }
  if (Status == -1 || Result.bTimedOut) {
    return Result;
  }
  if (WIFEXITED(Status)) {
    Result.ExitCode = WEXITSTATUS(Status);
  } else if (WIFSIGNALED(Status)) {
    Result.Signal = WTERMSIG(Status);
  }
  return Result;
}

bool IsRunning(int ProcessId) {
  siginfo_t Info{};
  return waitid(P_PID, static_cast<id_t>(ProcessId), &Info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
         Info.si_pid == 0;
}

bool WaitUntilStopped(int ProcessId) {
  siginfo_t Info{};
  while (waitid(P_PID, static_cast<id_t>(ProcessId), &Info, WSTOPPED | WEXITED | WNOWAIT) != 0) {
    if (errno != EINTR) {
      return false;
    }
  }
  return Info.si_code == CLD_STOPPED;
}
