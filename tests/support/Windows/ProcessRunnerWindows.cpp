// Child processes for tests on Windows: CreateProcessW with pipes, a deadline and an environment.
// The limits, holds and terminals of the POSIX runner have no counterpart here; a run that asks
// for one fails at once and says so, and the tests that need them are left to POSIX.
#include <chrono>
#include <string>
#include <thread>

#include "../ProcessRunner.h"
#include "Windows/ScopedHandle.h"
#include "Windows/WindowsHeaders.h"

namespace {

std::wstring Widen(const std::string& Text) {
  if (Text.empty()) {
    return std::wstring();
  }
  const int Size =
      MultiByteToWideChar(CP_UTF8, 0, Text.data(), static_cast<int>(Text.size()), nullptr, 0);
  std::wstring Wide(static_cast<size_t>(Size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, Text.data(), static_cast<int>(Text.size()), Wide.data(), Size);
  return Wide;
}

// One argument as CommandLineToArgvW reads it back: quoted when it holds a blank or a quote or is
// empty, backslashes doubled only before a quote.
void AppendQuoted(std::wstring& Line, const std::wstring& Argument) {
  if (!Argument.empty() && Argument.find_first_of(L" \t\"") == std::wstring::npos) {
    Line += Argument;
    return;
  }
  Line += L'"';
  size_t Backslashes = 0;
  for (const wchar_t Char : Argument) {
    if (Char == L'\\') {
      ++Backslashes;
      continue;
    }
    Line.append(Char == L'"' ? Backslashes * 2 + 1 : Backslashes, L'\\');
    Backslashes = 0;
    Line += Char;
  }
  Line.append(Backslashes * 2, L'\\');
  Line += L'"';
}

// The parent's environment without a key, with the settings' entries, as a block of zero-ended
// texts.
std::wstring MakeEnvironment(const FProcessSettings& Settings) {
  std::wstring Block;
  wchar_t* Parent = GetEnvironmentStringsW();
  for (const wchar_t* Entry = Parent; *Entry != 0; Entry += wcslen(Entry) + 1) {
    if (_wcsnicmp(Entry, L"QUARNEL_KEY=", 12) != 0) {
      Block.append(Entry, wcslen(Entry) + 1);
    }
  }
  FreeEnvironmentStringsW(Parent);
  for (const std::string& Entry : Settings.Environment) {
    Block += Widen(Entry);
    Block += L'\0';
  }
  Block += L'\0';
  return Block;
}

// Reads a pipe to its end on a thread of its own, so that neither pipe can fill and stall the
// child while the other is read.
std::thread Drain(HANDLE Pipe, std::string& Text,
                  const std::function<void(const std::string&)>& OnMore) {
  return std::thread([Pipe, &Text, &OnMore] {
    char Buffer[4096];
    DWORD Read = 0;
    while (ReadFile(Pipe, Buffer, sizeof(Buffer), &Read, nullptr) && Read > 0) {
      Text.append(Buffer, Read);
      if (OnMore) {
        OnMore(Text);
      }
    }
  });
}

// The tests compare the text the Linux build prints; each CR LF counts as the LF it stands for.
std::string WithLineFeeds(const std::string& Text) {
  std::string Result;
  for (size_t Index = 0; Index < Text.size(); ++Index) {
    if (!(Text[Index] == '\r' && Index + 1 < Text.size() && Text[Index + 1] == '\n')) {
      Result += Text[Index];
    }
  }
  return Result;
}

bool IsUnsupported(const FProcessSettings& Settings) {
  return Settings.FileSizeLimit >= 0 || !Settings.HoldAfterFirstReadOf.empty() ||
         Settings.TypedAtTerminal || Settings.Umask >= 0 || Settings.bStandardOutputClosed ||
         Settings.TerminalColumns > 0;
}

}  // namespace

FProcessResult RunProcess(const std::filesystem::path& Program,
                          const std::vector<std::string>& Arguments,
                          const std::filesystem::path& WorkingFolder,
                          const FProcessSettings& Settings) {
  FProcessResult Result;
  if (IsUnsupported(Settings)) {
    Result.StandardError = "the Windows process runner has no limits, holds or terminals\n";
    return Result;
  }
  SECURITY_ATTRIBUTES Inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE OutRead = nullptr;
  HANDLE OutWrite = nullptr;
  HANDLE ErrRead = nullptr;
  HANDLE ErrWrite = nullptr;
  HANDLE InRead = nullptr;
  HANDLE InWrite = nullptr;
  CreatePipe(&OutRead, &OutWrite, &Inherited, 0);
  CreatePipe(&InRead, &InWrite, &Inherited, 65536);
  FScopedHandle OutReader(OutRead);
  FScopedHandle OutWriter(OutWrite);
  FScopedHandle InReader(InRead);
  FScopedHandle InWriter(InWrite);
  FScopedHandle ErrReader;
  FScopedHandle ErrWriter;
  if (Settings.StandardErrorFile.empty()) {
    CreatePipe(&ErrRead, &ErrWrite, &Inherited, 0);
    ErrReader = FScopedHandle(ErrRead);
    ErrWriter = FScopedHandle(ErrWrite);
  } else {
    ErrWriter = FScopedHandle(CreateFileW(Settings.StandardErrorFile.c_str(), GENERIC_WRITE,
                                          FILE_SHARE_READ, &Inherited, CREATE_ALWAYS,
                                          FILE_ATTRIBUTE_NORMAL, nullptr));
  }
  // The parent's ends stay with the parent.
  SetHandleInformation(OutReader.Get(), HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(InWriter.Get(), HANDLE_FLAG_INHERIT, 0);
  if (ErrReader.IsValid()) {
    SetHandleInformation(ErrReader.Get(), HANDLE_FLAG_INHERIT, 0);
  }

  std::wstring CommandLine;
  AppendQuoted(CommandLine, Program.wstring());
  for (const std::string& Argument : Arguments) {
    CommandLine += L' ';
    AppendQuoted(CommandLine, Widen(Argument));
  }
  std::wstring Environment = MakeEnvironment(Settings);
  STARTUPINFOW Startup{};
  Startup.cb = sizeof(Startup);
  Startup.dwFlags = STARTF_USESTDHANDLES;
  Startup.hStdInput = InReader.Get();
  Startup.hStdOutput = OutWriter.Get();
  Startup.hStdError = ErrWriter.Get();
  PROCESS_INFORMATION Process{};
  if (!CreateProcessW(Program.c_str(), CommandLine.data(), nullptr, nullptr, TRUE,
                      CREATE_UNICODE_ENVIRONMENT, Environment.data(), WorkingFolder.c_str(),
                      &Startup, &Process)) {
    Result.StandardError = "could not start, error " + std::to_string(GetLastError()) + "\n";
    return Result;
  }
  const FScopedHandle Child(Process.hProcess);
  const FScopedHandle ChildThread(Process.hThread);
  // Only the child holds the other ends now, so the reads end when it does.
  OutWriter.Close();
  ErrWriter.Close();
  InReader.Close();
  if (Settings.StandardInput) {
    DWORD Written = 0;
    WriteFile(InWriter.Get(), Settings.StandardInput->data(),
              static_cast<DWORD>(Settings.StandardInput->size()), &Written, nullptr);
  }
  InWriter.Close();

  std::string RawOutput;
  std::string RawError;
  const std::function<void(const std::string&)> NoCallback;
  std::thread OutThread = Drain(OutReader.Get(), RawOutput, NoCallback);
  std::thread ErrThread;
  if (ErrReader.IsValid()) {
    ErrThread = Drain(ErrReader.Get(), RawError, Settings.OnStandardError);
  }
  std::thread Watcher;
  if (Settings.WhileRunning) {
    Watcher = std::thread(Settings.WhileRunning, static_cast<int>(Process.dwProcessId));
  }
  if (WaitForSingleObject(Child.Get(), static_cast<DWORD>(Settings.TimeoutSeconds) * 1000) !=
      WAIT_OBJECT_0) {
    Result.bTimedOut = true;
    TerminateProcess(Child.Get(), 1);
    WaitForSingleObject(Child.Get(), INFINITE);
  }
  if (Watcher.joinable()) {
    Watcher.join();
  }
  OutThread.join();
  if (ErrThread.joinable()) {
    ErrThread.join();
  }
  DWORD ExitCode = 0;
  GetExitCodeProcess(Child.Get(), &ExitCode);
  Result.ExitCode = Result.bTimedOut ? -1 : static_cast<int>(ExitCode);
  for (size_t Index = 0; Index < RawOutput.size(); ++Index) {
    if (RawOutput[Index] == '\n' && (Index == 0 || RawOutput[Index - 1] != '\r')) {
      Result.bLinesEndInCrLf = false;
    }
  }
  Result.StandardOutput = WithLineFeeds(RawOutput);
  Result.StandardError = WithLineFeeds(RawError);
  return Result;
}

bool IsRunning(int ProcessId) {
  const FScopedHandle Process(
      OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(ProcessId)));
  DWORD ExitCode = 0;
  return Process.IsValid() && GetExitCodeProcess(Process.Get(), &ExitCode) &&
         ExitCode == STILL_ACTIVE;
}

// Windows has no stop signal.
bool WaitUntilStopped(int ProcessId) {
  return false;
}
