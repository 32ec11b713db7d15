// The worker thread tests' view of Windows.
#include "../ThreadTestPlatform.h"
#include "Windows/ScopedHandle.h"
#include "Windows/WindowsHeaders.h"

std::string SystemNameOfCurrentThread() {
  using FGetThreadDescription = HRESULT(WINAPI*)(HANDLE, PWSTR*);
  // GetThreadDescription is looked up at run time, so when kernel32 lacks it the name reads as
  // empty instead of the program failing to load.
  const auto GetDescription = reinterpret_cast<FGetThreadDescription>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetThreadDescription")));
  PWSTR Wide = nullptr;
  if (GetDescription == nullptr || FAILED(GetDescription(GetCurrentThread(), &Wide))) {
    return "";
  }
  char Utf8[1024] = {};
  // Length -1 converts through the terminator; one byte is held back so the zero-filled buffer
  // stays terminated even when the name is cut short.
  WideCharToMultiByte(CP_UTF8, 0, Wide, -1, Utf8, sizeof(Utf8) - 1, nullptr, nullptr);
  // GetThreadDescription allocates the string, and the caller must free it with LocalFree.
  LocalFree(Wide);
  return Utf8;
}

uint32 SystemIdOfCurrentThread() {
  return static_cast<uint32>(GetCurrentThreadId());
}

int NicenessOfCurrentThread() {
  // Windows priorities grow with urgency, so negating them makes a larger value mean a nicer
  // thread, as the header defines.
  return -GetThreadPriority(GetCurrentThread());
}

void WriteToProtectedPage() {
  // A committed PAGE_NOACCESS page faults on any access, giving EXCEPTION_ACCESS_VIOLATION.
  void* Page = VirtualAlloc(nullptr, 4096, MEM_RESERVE | MEM_COMMIT, PAGE_NOACCESS);
  *static_cast<volatile int32*>(Page) = 1;
}

FChildEnd RunThisProgramAgain(const std::vector<std::string>& Arguments,
                              const std::string& Marker) {
  FChildEnd End;
  wchar_t Exe[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, Exe, MAX_PATH);
  std::wstring CommandLine = L"\"" + std::wstring(Exe) + L"\"";
  for (const std::string& Argument : Arguments) {
    // The arguments here are plain ASCII without spaces or quotes.
    CommandLine += L" " + std::wstring(Argument.begin(), Argument.end());
  }
  // The child inherits the marker; the variable is removed again at once.
  const std::string::size_type Equals = Marker.find('=');
  // Marker must contain '='; the text before it is the variable name and the text after it is the
  // value.
  const std::wstring Name(Marker.begin(), Marker.begin() + Equals);
  const std::wstring Value(Marker.begin() + Equals + 1, Marker.end());
  SetEnvironmentVariableW(Name.c_str(), Value.c_str());
  STARTUPINFOW Startup = {};
  Startup.cb = sizeof(Startup);
  PROCESS_INFORMATION Process = {};
  // With a null environment block the child gets a copy of this process's environment, including
  // the variable just set; the command line goes in as a writable buffer because CreateProcessW
  // may modify it.
  const BOOL bStarted = CreateProcessW(Exe, CommandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                       nullptr, &Startup, &Process);
  SetEnvironmentVariableW(Name.c_str(), nullptr);
  if (!bStarted) {
    End.Description = "could not start, error " + std::to_string(GetLastError());
    return End;
  }
  const FScopedHandle ProcessHandle(Process.hProcess);
  const FScopedHandle ThreadHandle(Process.hThread);
  WaitForSingleObject(ProcessHandle.Get(), INFINITE);
  DWORD ExitCode = 0;
  GetExitCodeProcess(ProcessHandle.Get(), &ExitCode);
  End.bExitedCleanly = ExitCode == 0;
  // An unhandled exception ends the process with the exception code as its exit code.
  End.bEndedByAccessFault = ExitCode == static_cast<DWORD>(EXCEPTION_ACCESS_VIOLATION);
  End.Description = "exit code " + std::to_string(ExitCode);
  return End;
}
