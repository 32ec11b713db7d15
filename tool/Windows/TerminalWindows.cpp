// Standard error as a terminal, over the console calls: isatty is true for NUL as well, so only
// a handle GetConsoleMode accepts counts.
#include "../TerminalInternal.h"
#include "Windows/WindowsHeaders.h"

bool IsErrorStreamTerminal() {
  DWORD Mode = 0;
  return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &Mode) != 0;
}

int32 GetErrorStreamColumns() {
  CONSOLE_SCREEN_BUFFER_INFO Info{};
  if (!GetConsoleScreenBufferInfo(GetStdHandle(STD_ERROR_HANDLE), &Info)) {
    return 0;
  }
  return Info.srWindow.Right - Info.srWindow.Left + 1;
}

void WriteErrorStream(const char* Bytes, int32 Count) {
  const HANDLE Stream = GetStdHandle(STD_ERROR_HANDLE);
  while (Count > 0) {
    DWORD Written = 0;
    if (!WriteFile(Stream, Bytes, static_cast<DWORD>(Count), &Written, nullptr) || Written == 0) {
      return;
    }
    Bytes += Written;
    Count -= static_cast<int32>(Written);
  }
}
