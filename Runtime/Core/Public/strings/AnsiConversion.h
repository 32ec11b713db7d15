// Narrowing of wide text to 7-bit ANSI: every unit above 127 becomes a replacement byte.
#pragma once

#include "CoreTypes.h"
#include "containers/Array.h"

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
  const ANSICHAR* Get() const { return Bytes.Num() > 0 ? Bytes.GetData() : nullptr; }
  // Bytes before the zero; 0 for a null text.
  int32 Length() const { return Bytes.Num() > 0 ? Bytes.Num() - 1 : 0; }

 private:
  // The narrowed text with its zero; nothing for a null text.
  TInlineArray<ANSICHAR, 128> Bytes;
};
