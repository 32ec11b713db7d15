// The executable and working folder on Windows: GetModuleFileNameW and GetCurrentDirectoryW.
#include "../ProcessFoldersInternal.h"
#include "Windows/WideCall.h"
#include "Windows/WindowsHeaders.h"
#include "containers/Array.h"

namespace {

// Long paths (\\?\...) reach 32767 characters.
constexpr DWORD FirstBufferSize = MAX_PATH;
constexpr DWORD LargestBufferSize = 32768;

}  // namespace

FWideString ReadExecutablePath() {
  FWideString Path;
  for (DWORD Size = FirstBufferSize; Size <= LargestBufferSize; Size *= 2) {
    TArray<TCHAR> Buffer;
    Buffer.SetNumUninitialized(static_cast<int32>(Size));
    const DWORD Written = GetModuleFileNameW(nullptr, AsWideCall(Buffer.GetData()), Size);
    if (Written == 0) {
      return FWideString();
    }
    // A name that fills the buffer has been cut.
    if (Written < Size) {
      return FWideString(Buffer.GetData(), static_cast<int32>(Written));
    }
  }
  return FWideString();
}

FWideString ReadWorkingFolder() {
  // Asked with no buffer, the call answers the size it needs, terminator included.
  for (int32 Attempt = 0; Attempt < 4; ++Attempt) {
    const DWORD Needed = GetCurrentDirectoryW(0, nullptr);
    if (Needed == 0) {
      return FWideString();
    }
    TArray<TCHAR> Buffer;
    Buffer.SetNumUninitialized(static_cast<int32>(Needed));
    const DWORD Written = GetCurrentDirectoryW(Needed, AsWideCall(Buffer.GetData()));
    if (Written == 0) {
      return FWideString();
    }
    // Otherwise the folder changed in between to a longer one: ask again.
    if (Written < Needed) {
      return FWideString(Buffer.GetData(), static_cast<int32>(Written));
    }
  }
  return FWideString();
}
