// Narrowing of wide text to 7-bit ANSI: every unit above 127 becomes a replacement byte.
#pragma once

#include "CoreTypes.h"

// Writes the low byte of the first min(DestCount, SourceCount) units to Dest, then the
// Replacement byte over each unit that is not 0-127. Returns Dest plus the bytes written, or null
// when DestCount is below SourceCount (those bytes are written all the same) or a count is
// negative (nothing is written).
ANSICHAR* ConvertToAnsi(ANSICHAR* Dest, int32 DestCount, const TCHAR* Source, int32 SourceCount,
                        ANSICHAR Replacement);

// The narrowed form of a zero-terminated wide text with '?' replacements and its zero. Texts of
// up to 127 characters live inline; longer ones in a block of exactly Length + 1 bytes.
class FAnsiTextBuffer {
 public:
  explicit FAnsiTextBuffer(const TCHAR* Text);
  ~FAnsiTextBuffer();
  FAnsiTextBuffer(const FAnsiTextBuffer&) = delete;
  FAnsiTextBuffer& operator=(const FAnsiTextBuffer&) = delete;

  // Null for a null text.
  const ANSICHAR* Get() const { return Data; }
  // Bytes before the zero; 0 for a null text.
  int32 Length() const { return CharCount; }

 private:
  static constexpr int32 InlineSize = 128;

  ANSICHAR* Data = nullptr;
  int32 CharCount = 0;
  ANSICHAR Inline[InlineSize];
};
