// The host's programs and names through Wine's own exports, looked up at run time so that the
// same binary still starts on Windows proper, where they are missing.
#include "WineHost.h"

#include "Windows/ScopedHandle.h"
#include "Windows/WindowsHeaders.h"

namespace fs = std::filesystem;

namespace {

// Looks Name up among kernel32's exports and casts it to the caller's function type. The result is
// null where kernel32 has no such export, as on Windows proper, so each caller checks it before
// calling. The cast goes through void* because GetProcAddress returns a generic procedure pointer.
template <typename CallType>
CallType FindWineCall(const char* Name) {
  return reinterpret_cast<CallType>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), Name)));
}

// What Wine's exports take and give: Windows names as UTF-16, host names as bytes.
std::string AsHostText(const std::wstring& Text) {
  // The first call passes no buffer and only asks for the byte count; the second fills a string of
  // exactly that size. The length is given explicitly, so no terminator is counted, and an empty
  // Text gives zero and so an empty result.
  const int Size = WideCharToMultiByte(CP_UTF8, 0, Text.data(), static_cast<int>(Text.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string Bytes(static_cast<size_t>(Size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, Text.data(), static_cast<int>(Text.size()), Bytes.data(), Size,
                      nullptr, nullptr);
  return Bytes;
}

// Wine's own answer for Path, which takes an existing name in any letter case for Path's.
std::string WineHostName(const fs::path& Path) {
  using FCall = char*(CDECL*)(const wchar_t*);
  // Wine hands back a buffer from the process heap, which is why HeapFree follows once its bytes
  // are copied into Name. A missing export and a null answer both give an empty string, which
  // callers read as "not under Wine" or "no such name".
  const auto Call = FindWineCall<FCall>("wine_get_unix_file_name");
  char* Host = Call != nullptr ? Call(Path.c_str()) : nullptr;
  const std::string Name = Host != nullptr ? Host : "";
  HeapFree(GetProcessHeap(), 0, Host);
  return Name;
}

// Wine's name of the host's Path; empty elsewhere.
std::wstring WineName(const std::string& Path) {
  using FCall = wchar_t*(CDECL*)(const char*);
  // The reverse lookup, host bytes in and a Windows name out, copied before its heap buffer is
  // freed.
  const auto Call = FindWineCall<FCall>("wine_get_dos_file_name");
  wchar_t* Name = Call != nullptr ? Call(Path.c_str()) : nullptr;
  const std::wstring Text = Name != nullptr ? Name : L"";
  HeapFree(GetProcessHeap(), 0, Name);
  return Text;
}

}  // namespace

// Wine's ntdll exports wine_get_version, so finding that export is the whole test.
bool IsWine() {
  return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

std::string HostName(const fs::path& Path) {
  const fs::path Whole = fs::absolute(Path);
  // A path with no last name, such as a drive root, goes to Wine as it stands. Otherwise only the
  // parent folder does, and the last name is appended as given, so Wine cannot swap in another
  // letter case that exists there: for C:\t\Readme beside C:\t\README the host name still ends in
  // "/Readme". An empty parent answer is passed on as empty.
  if (!Whole.has_filename()) {
    return WineHostName(Whole);
  }
  const std::string Folder = WineHostName(Whole.parent_path());
  return Folder.empty() ? Folder : Folder + "/" + AsHostText(Whole.filename().wstring());
}

bool StartOnHost(const char* Program, std::initializer_list<std::string> Arguments) {
  // An empty Windows name for the program means no Wine lookup, so nothing is started.
  const std::wstring Executable = WineName(Program);
  if (Executable.empty()) {
    return false;
  }
  // Each argument is wrapped in double quotes so that a space inside it stays within one argument.
  std::string Command = Program;
  for (const std::string& Argument : Arguments) {
    Command += " \"" + Argument + "\"";
  }
  // One UTF-8 byte never gives more than one UTF-16 unit, so Command.size() + 1 units is enough.
  // With -1 as the length the count includes the terminator, hence the - 1 in resize: a 15-byte
  // Command gets 16 units, the call returns 16, and Line keeps 15.
  std::wstring Line(Command.size() + 1, L'\0');
  Line.resize(static_cast<size_t>(MultiByteToWideChar(CP_UTF8, 0, Command.c_str(), -1, Line.data(),
                                                      static_cast<int>(Line.size())) -
                                  1));
  STARTUPINFOW Startup{};
  Startup.cb = sizeof(Startup);
  PROCESS_INFORMATION Process{};
  const bool bStarted = CreateProcessW(Executable.c_str(), Line.data(), nullptr, nullptr, FALSE, 0,
                                       nullptr, nullptr, &Startup, &Process) != 0;
  // Nothing is waited for; the handles are only closed when the holders go. bStarted keeps failed
  // starts from closing anything.
  const FScopedHandle Child(bStarted ? Process.hProcess : nullptr);
  const FScopedHandle Thread(bStarted ? Process.hThread : nullptr);
  return bStarted;
}

bool MoveOnHost(const fs::path& From, const fs::path& To) {
  const std::string Source = HostName(From);
  const std::string Destination = HostName(To);
  // Both host names must be known before mv runs. Success is judged by From vanishing on the
  // Windows side, because the host program's end cannot be waited for.
  return !Source.empty() && !Destination.empty() && StartOnHost("/bin/mv", {Source, Destination}) &&
         Eventually([&] { return GetFileAttributesW(From.c_str()) == INVALID_FILE_ATTRIBUTES; });
}

FWineShare::FWineShare(const fs::path& Folder, const std::string& InName) : Name(InName) {
  // The prefix's drive C: is a link in its dosdevices folder, beside the shares' folder.
  const std::string Drive = WineHostName(L"C:\\");
  const size_t Devices = Drive.rfind("/c:");
  if (Devices == std::string::npos) {
    return;
  }
  const std::string Server = Drive.substr(0, Devices) + "/unc/localhost";
  std::error_code Error;
  // The folder is made through its Windows name. A failure here, a failed ln, or Wine not seeing
  // the share within the wait each leave bServed false.
  fs::create_directories(fs::path(WineName(Server)), Error);
  Link = Server + "/" + Name;
  const std::string Shared = Path();
  const std::wstring WideShared(Shared.begin(), Shared.end());
  bServed = !Error && StartOnHost("/bin/ln", {"-s", HostName(Folder), Link}) && Eventually([&] {
    return GetFileAttributesW(WideShared.c_str()) != INVALID_FILE_ATTRIBUTES;
  });
}

FWineShare::~FWineShare() {
  const std::string Shared = Path();
  const std::wstring WideShared(Shared.begin(), Shared.end());
  // Only a share this object served is removed, and the destructor waits until Windows no longer
  // sees it before returning.
  if (bServed && StartOnHost("/bin/rm", {"-f", Link})) {
    Eventually([&] { return GetFileAttributesW(WideShared.c_str()) == INVALID_FILE_ATTRIBUTES; });
  }
}
