// Byte names to UTF-16 and back, with bytes outside valid UTF-8 escaped as U+DC80..U+DCFF.
#include "strings/ByteNameConversion.h"

#include "memory/SecretBytes.h"

namespace {

constexpr uint32 EscapeBase = 0xDC00;

// The size of the well-formed UTF-8 sequence at the start of Bytes, of at most Left bytes, with
// its code point in CodePoint; 0 when the first byte starts none. The first continuation byte's
// range rules out overlong forms, surrogates and values above U+10FFFF.
int32 WellFormedSequence(const uint8* Bytes, int32 Left, uint32& CodePoint) {
  const uint32 Lead = Bytes[0];
  if (Lead < 0x80) {
    CodePoint = Lead;
    return 1;
  }
  int32 Size = 0;
  uint32 Low = 0x80;
  uint32 High = 0xBF;
  if (Lead >= 0xC2 && Lead <= 0xDF) {
    Size = 2;
    CodePoint = Lead & 0x1F;
  } else if (Lead >= 0xE0 && Lead <= 0xEF) {
    Size = 3;
    CodePoint = Lead & 0x0F;
    Low = Lead == 0xE0 ? 0xA0 : Low;
    High = Lead == 0xED ? 0x9F : High;
  } else if (Lead >= 0xF0 && Lead <= 0xF4) {
    Size = 4;
    CodePoint = Lead & 0x07;
    Low = Lead == 0xF0 ? 0x90 : Low;
    High = Lead == 0xF4 ? 0x8F : High;
  } else {
    return 0;
  }
  if (Size > Left) {
    return 0;
  }
  for (int32 Index = 1; Index < Size; ++Index) {
    const uint32 Byte = Bytes[Index];
    if (Byte < Low || Byte > High) {
      return 0;
    }
    CodePoint = (CodePoint << 6) | (Byte & 0x3F);
    Low = 0x80;
    High = 0xBF;
  }
  return Size;
}

// Calls Put with each byte of the byte form of Count units; returns false when a unit had no
// byte form and was written as '?'.
template <typename FPut>
bool EncodeUnits(const TCHAR* Text, int32 Count, FPut&& Put) {
  bool bExact = true;
  for (int32 Index = 0; Index < Count; ++Index) {
    uint32 CodePoint = Text[Index];
    if (CodePoint >= 0xD800 && CodePoint <= 0xDBFF && Index + 1 < Count &&
        Text[Index + 1] >= 0xDC00 && Text[Index + 1] <= 0xDFFF) {
      CodePoint = 0x10000 + ((CodePoint - 0xD800) << 10) + (Text[++Index] - 0xDC00);
    } else if (CodePoint >= EscapeBase + 0x80 && CodePoint <= EscapeBase + 0xFF) {
      Put(static_cast<uint8>(CodePoint - EscapeBase));
      continue;
    } else if (CodePoint >= 0xD800 && CodePoint <= 0xDFFF) {
      Put('?');
      bExact = false;
      continue;
    }
    if (CodePoint < 0x80) {
      Put(static_cast<uint8>(CodePoint));
      continue;
    }
    const int32 Size = CodePoint < 0x800 ? 2 : CodePoint < 0x10000 ? 3 : 4;
    static constexpr uint8 LeadMarks[5] = {0, 0, 0xC0, 0xE0, 0xF0};
    Put(static_cast<uint8>(LeadMarks[Size] | (CodePoint >> (6 * (Size - 1)))));
    for (int32 Shift = 6 * (Size - 2); Shift >= 0; Shift -= 6) {
      Put(static_cast<uint8>(0x80 | ((CodePoint >> Shift) & 0x3F)));
    }
  }
  return bExact;
}

}  // namespace

FWideString DecodeByteName(const ANSICHAR* Bytes, int32 Count) {
  if (Bytes == nullptr || Count < 1) {
    return FWideString();
  }
  const uint8* Unsigned = reinterpret_cast<const uint8*>(Bytes);
  // A byte never yields more than one unit, so the count bounds the decoded length.
  TInlineArray<TCHAR, 256> Units;
  Units.Reserve(Count);
  for (int32 Index = 0; Index < Count && Unsigned[Index] != 0;) {
    uint32 CodePoint = 0;
    const int32 Size = WellFormedSequence(Unsigned + Index, Count - Index, CodePoint);
    if (Size == 0) {
      Units.Add(static_cast<TCHAR>(EscapeBase + Unsigned[Index]));
      ++Index;
      continue;
    }
    if (CodePoint >= 0x10000) {
      Units.Add(static_cast<TCHAR>(0xD800 + ((CodePoint - 0x10000) >> 10)));
      Units.Add(static_cast<TCHAR>(0xDC00 + (CodePoint & 0x3FF)));
    } else {
      Units.Add(static_cast<TCHAR>(CodePoint));
    }
    Index += Size;
  }
  FWideString Result(Units.GetData(), Units.Num());
  // Arguments decoded here include the key: its scratch copy is not left behind.
  WipeBytes(Units.GetData(), sizeof(TCHAR) * static_cast<uint64>(Units.Num()));
  return Result;
}

FByteNameBuffer::FByteNameBuffer(const TCHAR* Text) {
  const int32 Count = Text != nullptr ? TextLength(Text) : 0;
  int32 Size = 0;
  EncodeUnits(Text, Count, [&Size](uint8) { ++Size; });
  Bytes.Reserve(Size + 1);
  bExact = EncodeUnits(Text, Count, [this](uint8 Byte) { Bytes.Add(static_cast<ANSICHAR>(Byte)); });
  Bytes.Add(0);
}

FByteNameBuffer::~FByteNameBuffer() = default;
