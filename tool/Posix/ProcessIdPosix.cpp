// The process id from getpid.
#include <unistd.h>

#include "../ProcessIdInternal.h"

uint32 GetCurrentProcessId() {
  return static_cast<uint32>(getpid());
}
