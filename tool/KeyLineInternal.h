// Reading the start of a key file up to its first line break, over any system's read call, and
// the key text of that line.
#pragma once

#include "CoreTypes.h"
#include "strings/WideString.h"

// Whether the first Count bytes of a key file hold a whole line break; the first Checked of them
// were looked at before and hold none. After a UTF-16 byte order mark the break is a '\n' code
// unit, of which a '\n' byte is only half; otherwise it is a '\n' byte.
bool HasKeyLineBreak(const uint8* Buffer, int32 Checked, int32 Count);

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
    const int32 Checked = Used;
    Used += Got;
    if (HasKeyLineBreak(Buffer, Checked, Used)) {
      break;
    }
  }
  return Used;
}

// The key text in the first Count bytes of a key file: its first line, without the line break
// and trailing blanks, up to a zero. A UTF-8 byte order mark is dropped; a UTF-16 one (either
// order) is dropped and the units after it taken as they are, a last odd byte being half a unit
// and no character. Without a mark the bytes are kept as DecodeByteName keeps them. The string
// is made once at its full size, so no copy of the key is left behind unwiped.
FWideString DecodeKeyLine(const uint8* Bytes, int32 Count);
