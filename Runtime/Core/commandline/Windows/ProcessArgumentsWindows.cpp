// The process's arguments on Windows: the system's command line, split by its own rules.
#include <cwchar>

#include "Windows/WideCall.h"
#include "Windows/WindowsHeaders.h"
#include "commandline/ProcessCommandLine.h"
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
    // The block may hold a key; what is freed is wiped first.
    SecureZeroMemory(Split[Index], wcslen(Split[Index]) * sizeof(wchar_t));
  }
  LocalFree(Split);
  return Arguments;
}
