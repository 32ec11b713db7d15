// The process's arguments from /proc/self/cmdline: each one followed by a zero byte.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "commandline/ProcessCommandLine.h"
#include "strings/ByteNameConversion.h"

TArray<FWideString> ReadProcessArguments() {
  TArray<FWideString> Arguments;
  // A failed open returns the empty list.
  const int Handle = open("/proc/self/cmdline", O_RDONLY | O_CLOEXEC);
  if (Handle < 0) {
    return Arguments;
  }
  TArray<ANSICHAR> Block;
  constexpr int32 ChunkSize = 4096;
  for (;;) {
    const int32 Used = Block.Num();
    // Grows the block by one chunk, reads into the new tail, then trims back to what was actually
    // read. An interrupted read is retried. End of file or any other error ends the loop, keeping
    // the bytes read so far.
    Block.SetNumUninitialized(Used + ChunkSize);
    const ssize_t Read = read(Handle, Block.GetData() + Used, ChunkSize);
    if (Read < 0 && errno == EINTR) {
      Block.SetNumUninitialized(Used, false);
      continue;
    }
    Block.SetNumUninitialized(Used + (Read > 0 ? static_cast<int32>(Read) : 0), false);
    if (Read <= 0) {
      break;
    }
  }
  close(Handle);

  int32 Start = 0;
  // Each zero byte ends an argument, so "a\0\0b\0" gives "a", "", "b". The pass one past the end
  // catches a final argument with no zero byte, and adds nothing when the block already ended with
  // one.
  for (int32 Index = 0; Index <= Block.Num(); ++Index) {
    // A last argument without its zero byte still counts.
    if (Index == Block.Num() ? Index > Start : Block[Index] == 0) {
      Arguments.Add(DecodeByteName(Block.GetData() + Start, Index - Start));
      Start = Index + 1;
    }
  }
  return Arguments;
}
