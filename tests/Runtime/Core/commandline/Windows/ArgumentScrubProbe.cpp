// Hides its arguments that begin with "key:", then prints every copy of its command line split
// again, one line each, the arguments after the executable joined by '|': the system's UTF-16 and
// ANSI lines, the C runtime's copies of both, and main's vector.
#include <stdlib.h>
// After stdlib.h, which sets up the runtime's import declarations it uses.
#include <corecrt_startup.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "Windows/WindowsHeaders.h"
#include "commandline/ProcessArgumentScrub.h"
// After windows.h, which it needs.
#include <shellapi.h>

namespace {

void PrintSplit(const wchar_t* Line) {
  int Count = 0;
  LPWSTR* Split = CommandLineToArgvW(Line, &Count);
  std::wstring Joined;
  for (int Index = 1; Index < Count; ++Index) {
    Joined += (Index > 1 ? L"|" : L"") + std::wstring(Split[Index]);
  }
  LocalFree(Split);
  char Utf8[4096] = {};
  WideCharToMultiByte(CP_UTF8, 0, Joined.c_str(), -1, Utf8, sizeof(Utf8) - 1, nullptr, nullptr);
  std::printf("%s\n", Utf8);
}

void PrintSplit(const char* Line) {
  wchar_t Wide[4096] = {};
  MultiByteToWideChar(CP_ACP, 0, Line, -1, Wide, 4095);
  PrintSplit(Wide);
}

}  // namespace

int main(int ArgumentCount, char** Arguments) {
  TArray<int32> Indices;
  for (int Index = 1; Index < ArgumentCount; ++Index) {
    if (std::strncmp(Arguments[Index], "key:", 4) == 0) {
      Indices.Add(Index);
    }
  }
  ScrubProcessArguments(ArgumentCount, Arguments, Indices);
  PrintSplit(GetCommandLineW());
  PrintSplit(GetCommandLineA());
  PrintSplit(_wcmdln);
  PrintSplit(_acmdln);
  std::string Joined;
  for (int Index = 1; Index < ArgumentCount; ++Index) {
    Joined += (Index > 1 ? "|" : "") + std::string(Arguments[Index]);
  }
  std::printf("%s\n", Joined.c_str());
  return 0;
}
