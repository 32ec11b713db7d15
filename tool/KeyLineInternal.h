// Reading the start of a key file up to its first line break, over any system's read call.
#pragma once

#include "CoreTypes.h"

// Reads until a line break, the end or Capacity bytes; a terminal gives one line per read.
// Read(Destination, Count) returns the bytes read, 0 at the end, or -1 on failure. Returns the
// bytes read in all, or -1.
template <typename ReadFunction>
int32 ReadKeyLineStart(uint8* Buffer, int32 Capacity, ReadFunction&& Read) {
  int32 Used = 0;
  while (Used < Capacity) {
    const int32 Got = Read(Buffer + Used, Capacity - Used);
    if (Got < 0) {
      return -1;
    }
    if (Got == 0) {
      break;
    }
    bool bLineEnded = false;
    for (int32 Index = Used; Index < Used + Got; ++Index) {
      bLineEnded = bLineEnded || Buffer[Index] == '\n';
    }
    Used += Got;
    if (bLineEnded) {
      break;
    }
  }
  return Used;
}
