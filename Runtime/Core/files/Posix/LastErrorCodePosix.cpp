// The last error code is errno here; this is the one place that reads and writes it for files.
#include <errno.h>

#include "files/LastErrorCode.h"

int32 GetLastErrorCode() {
  return errno;
}

void SetLastErrorCode(int32 Code) {
  errno = Code;
}

bool IsEntryExistsCode(int32 Code) {
  return Code == EEXIST;
}

bool IsLinkCode(int32 Code) {
  return Code == ELOOP;
}
