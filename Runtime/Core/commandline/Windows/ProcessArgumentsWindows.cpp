// The process's arguments on Windows: the system's command line, split by its own rules.
#include "../ProcessCommandLineInternal.h"
#include "Windows/WideCall.h"
#include "Windows/WindowsHeaders.h"
// After windows.h, which it needs; WIN32_LEAN_AND_MEAN leaves it out.
#include <shellapi.h>

TArray<FWideString> ReadProcessArguments() {
  TArray<FWideString> Arguments;
  int Count = 0;
  LPWSTR* Split = CommandLineToArgvW(GetCommandLineW(), &Count);
  if (Split == nullptr) {
    return Arguments;
  }
  for (int Index = 0; Index < Count; ++Index) {
    Arguments.Add(FWideString(FromWideCall(Split[Index])));
  }
  LocalFree(Split);
  return Arguments;
}
