// The buffer size rule shared by the file reader and writer archives.
#pragma once

#include "CoreTypes.h"

// The request rounded up to a power of two; 0 or less counts as 1, and 1 GiB is the most, so
// that the buffer's count always fits.
inline int64 RoundBufferSize(int64 Requested) {
  constexpr int64 Largest = int64(1) << 30;
  int64 Size = 1;
  while (Size < Requested && Size < Largest) {
    Size *= 2;
  }
  return Size;
}
