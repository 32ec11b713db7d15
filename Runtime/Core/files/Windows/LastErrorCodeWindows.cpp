// The last error code is GetLastError's here; this is the one place that reads and writes it for
// files.
#include "Windows/WindowsHeaders.h"
#include "files/LastErrorCode.h"

int32 GetLastErrorCode() {
  return static_cast<int32>(GetLastError());
}

void SetLastErrorCode(int32 Code) {
  SetLastError(static_cast<DWORD>(Code));
}

// CREATE_NEW answers ERROR_FILE_EXISTS, CreateDirectoryW and MoveFileW ERROR_ALREADY_EXISTS.
bool IsEntryExistsCode(int32 Code) {
  return Code == ERROR_FILE_EXISTS || Code == ERROR_ALREADY_EXISTS;
}

// The folder operations refuse a reparse point (a junction or a symbolic link) with this code.
bool IsLinkCode(int32 Code) {
  static_assert(ERROR_STOPPED_ON_SYMLINK == 681, "the system's value");
  return Code == ERROR_STOPPED_ON_SYMLINK;
}
