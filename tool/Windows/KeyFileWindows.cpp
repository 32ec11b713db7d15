// Reading a key file with ReadFile, never through stdio, whose buffers would keep copies of the
// key.
#include <atomic>

#include "../KeyFileInternal.h"
#include "../KeyLineInternal.h"
#include "../TerminalInternal.h"
#include "Windows/ScopedHandle.h"
#include "Windows/WideCall.h"
#include "Windows/WindowsHeaders.h"
#include "files/PhysicalFileLayer.h"

namespace {

// The console input mode a prompt changed, while it has echo off, for the control handler.
std::atomic<DWORD> PromptSavedMode{0};
std::atomic<bool> bPromptSilent{false};

int32 ReadLineStart(HANDLE Handle, uint8* Buffer, int32 Capacity) {
  return ReadKeyLineStart(Buffer, Capacity, [Handle](uint8* Destination, int32 Count) {
    DWORD Read = 0;
    if (!ReadFile(Handle, Destination, static_cast<DWORD>(Count), &Read, nullptr)) {
      // A pipe whose writer has gone has ended.
      return GetLastError() == ERROR_BROKEN_PIPE ? 0 : -1;
    }
    return static_cast<int32>(Read);
  });
}

// A key typed at the console: prompted on standard error, not echoed, the line break still shown.
int32 ReadFromConsole(HANDLE Input, DWORD Mode, uint8* Buffer, int32 Capacity) {
  WriteErrorStream("Key: ", 5);
  PromptSavedMode.store(Mode);
  bPromptSilent.store(true);
  if (!SetConsoleMode(Input, Mode & ~static_cast<DWORD>(ENABLE_ECHO_INPUT))) {
    bPromptSilent.store(false);
    WriteErrorStream("\r\n", 2);
    return -1;
  }
  const int32 Read = ReadLineStart(Input, Buffer, Capacity);
  bPromptSilent.store(false);
  SetConsoleMode(Input, Mode);
  WriteErrorStream("\r\n", 2);
  return Read;
}

}  // namespace

void RestoreTerminalAfterPrompt() {
  if (bPromptSilent.load()) {
    SetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), PromptSavedMode.load());
  }
}

int32 ReadKeyFileStart(const TCHAR* Path, uint8* Buffer, int32 Capacity) {
  if (Path[0] == u'-' && Path[1] == 0) {
    const HANDLE Input = GetStdHandle(STD_INPUT_HANDLE);
    DWORD Mode = 0;
    return GetConsoleMode(Input, &Mode) ? ReadFromConsole(Input, Mode, Buffer, Capacity)
                                        : ReadLineStart(Input, Buffer, Capacity);
  }
  const FWideString System = FPhysicalFileLayer::MakeSystemPath(Path, false);
  const FScopedHandle File(CreateFileW(AsWideCall(System.Text()), GENERIC_READ,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                       FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!File.IsValid()) {
    return -1;
  }
  return ReadLineStart(File.Get(), Buffer, Capacity);
}
