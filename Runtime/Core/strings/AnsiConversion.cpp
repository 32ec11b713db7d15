// Narrowing of wide text to 7-bit ANSI.
#include "strings/AnsiConversion.h"

#include "strings/WideString.h"

// Copies the shorter of the two counts, replacing each unit above 127 with Replacement. Returns
// one past the last unit written, or null when a count is negative or Dest is shorter than Source;
// with DestCount 3 and SourceCount 5, 3 units are still written.
ANSICHAR* ConvertToAnsi(ANSICHAR* Dest, int32 DestCount, const TCHAR* Source, int32 SourceCount,
                        ANSICHAR Replacement) {
  if (DestCount < 0 || SourceCount < 0) {
    return nullptr;
  }
  const int32 Count = DestCount < SourceCount ? DestCount : SourceCount;
  if (Count > 0 && (Dest == nullptr || Source == nullptr)) {
    return nullptr;
  }
  for (int32 Index = 0; Index < Count; ++Index) {
    const TCHAR Unit = Source[Index];
    Dest[Index] = Unit <= 127 ? static_cast<ANSICHAR>(Unit) : Replacement;
  }
  return DestCount >= SourceCount ? Dest + Count : nullptr;
}

FAnsiTextBuffer::FAnsiTextBuffer(const TCHAR* Text) {
  if (Text == nullptr) {
    return;
  }
  // Size counts the terminator, which converts to a zero byte and ends the buffer.
  const int32 Size = TextLength(Text) + 1;
  Bytes.Reserve(Size);
  Bytes.SetNumUninitialized(Size);
  ConvertToAnsi(Bytes.GetData(), Size, Text, Size, '?');
}

FAnsiTextBuffer::~FAnsiTextBuffer() = default;
