// The executable and working folder on POSIX systems: /proc/self/exe and getcwd.
#include <errno.h>
#include <unistd.h>

#include "../ProcessFoldersInternal.h"
#include "containers/Array.h"
#include "strings/ByteNameConversion.h"

namespace {

constexpr int32 FirstBufferSize = 512;
constexpr int32 LargestBufferSize = 1 << 20;

}  // namespace

FWideString ReadExecutablePath() {
  TArray<ANSICHAR> Buffer;
  for (int32 Size = FirstBufferSize; Size <= LargestBufferSize; Size *= 2) {
    Buffer.SetNumUninitialized(Size);
    const ssize_t Written = readlink("/proc/self/exe", Buffer.GetData(), Size);
    if (Written < 0) {
      return FWideString();
    }
    // readlink cuts silently; only a result shorter than the buffer is known to be whole.
    if (Written < Size) {
      return DecodeByteName(Buffer.GetData(), static_cast<int32>(Written));
    }
  }
  return FWideString();
}

FWideString ReadWorkingFolder() {
  TArray<ANSICHAR> Buffer;
  for (int32 Size = FirstBufferSize; Size <= LargestBufferSize; Size *= 2) {
    Buffer.SetNumUninitialized(Size);
    if (getcwd(Buffer.GetData(), Size) != nullptr) {
      return DecodeByteName(Buffer.GetData(), Size);
    }
    if (errno != ERANGE) {
      return FWideString();
    }
  }
  return FWideString();
}
