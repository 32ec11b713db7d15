// UTF-16 to UTF-8 encoding with '?' replacements, and UTF-8 decoding with U+FFFD replacements.
#include "strings/Utf8Conversion.h"

namespace {
constexpr uint32 ReplacementCharacter = 0xFFFD;

bool IsHighSurrogate(uint32 Unit) {
  return Unit >= 0xD800 && Unit <= 0xDBFF;
}

bool IsLowSurrogate(uint32 Unit) {
  return Unit >= 0xDC00 && Unit <= 0xDFFF;
}

// Encodes Count units into Out, or only counts them when Out is null. Written holds the bytes
// produced so far even when the result is -1 (no room left for a character).
int32 EncodeUnits(ANSICHAR* Out, int32 Capacity, const TCHAR* Source, int32 Count, int32& Written) {
  Written = 0;
  auto Put = [&](uint32 CodePoint) -> bool {
    const int32 Room = Capacity - Written;
    if (Room < 1) {
      return false;
    }
    int32 Size = 0;
    if (CodePoint > 0x10FFFF || CodePoint == 0xFFFE || CodePoint == 0xFFFF ||
        (CodePoint >= 0xD800 && CodePoint <= 0xDFFF)) {
      Size = 0;
    } else if (CodePoint < 0x80) {
      Size = 1;
    } else if (CodePoint < 0x800) {
      Size = 2;
    } else if (CodePoint < 0x10000) {
      Size = 3;
    } else {
      Size = 4;
    }
    if (Size == 0 || Size > Room) {
      if (Out != nullptr) {
        Out[Written] = '?';
      }
      Written += 1;
      return true;
    }
    if (Out != nullptr) {
      uint8* Bytes = reinterpret_cast<uint8*>(Out + Written);
      static constexpr uint8 LeadMarks[5] = {0, 0, 0xC0, 0xE0, 0xF0};
      for (int32 Index = Size - 1; Index > 0; --Index) {
        Bytes[Index] = static_cast<uint8>(0x80 | (CodePoint & 0x3F));
        CodePoint >>= 6;
      }
      Bytes[0] = static_cast<uint8>(LeadMarks[Size] | CodePoint);
    }
    Written += Size;
    return true;
  };

  uint32 HeldHigh = 0;
  for (int32 Index = 0; Index < Count; ++Index) {
    const uint32 Unit = Source[Index];
    if (HeldHigh != 0) {
      const uint32 High = HeldHigh;
      HeldHigh = 0;
      if (IsLowSurrogate(Unit)) {
        if (!Put(0x10000 + ((High - 0xD800) << 10) + (Unit - 0xDC00))) {
          return -1;
        }
        continue;
      }
      if (!Put(High)) {
        return -1;
      }
    }
    if (IsHighSurrogate(Unit)) {
      HeldHigh = Unit;
    } else if (!Put(Unit)) {
      return -1;
    }
  }
  return Written;
}

// Calls Emit with each UTF-16 unit of the decoded bytes, stopping at Count bytes or a zero byte.
template <typename FEmit>
void DecodeUnits(const uint8* Bytes, int32 Count, FEmit&& Emit) {
  int32 Index = 0;
  while (Index < Count && Bytes[Index] != 0) {
    const uint32 Lead = Bytes[Index++];
    if (Lead < 0x80) {
      Emit(Lead);
      continue;
    }
    // The allowed range of the first continuation byte excludes overlong forms, surrogates and
    // values above U+10FFFF, so a bad sequence ends at the first byte that cannot extend it.
    int32 Trail = 0;
    uint32 CodePoint = 0;
    uint32 Low = 0x80;
    uint32 High = 0xBF;
    if (Lead >= 0xC2 && Lead <= 0xDF) {
      Trail = 1;
      CodePoint = Lead & 0x1F;
    } else if (Lead >= 0xE0 && Lead <= 0xEF) {
      Trail = 2;
      CodePoint = Lead & 0x0F;
      Low = Lead == 0xE0 ? 0xA0 : Low;
      High = Lead == 0xED ? 0x9F : High;
    } else if (Lead >= 0xF0 && Lead <= 0xF4) {
      Trail = 3;
      CodePoint = Lead & 0x07;
      Low = Lead == 0xF0 ? 0x90 : Low;
      High = Lead == 0xF4 ? 0x8F : High;
    } else {
      Emit(ReplacementCharacter);
      continue;
    }
    bool bComplete = true;
    for (; Trail > 0; --Trail) {
      const uint32 Byte = Index < Count ? Bytes[Index] : 0;
      if (Byte < Low || Byte > High) {
        bComplete = false;
        break;
      }
      CodePoint = (CodePoint << 6) | (Byte & 0x3F);
      ++Index;
      Low = 0x80;
      High = 0xBF;
    }
    if (!bComplete) {
      Emit(ReplacementCharacter);
    } else if (CodePoint >= 0x10000) {
      Emit(0xD800 + ((CodePoint - 0x10000) >> 10));
      Emit(0xDC00 + (CodePoint & 0x3FF));
    } else {
      Emit(CodePoint);
    }
  }
}

// Room for every character at its longest form, clamped to the largest count.
int32 FullSizeHint(int32 Count) {
  const int64 Hint = 4 * static_cast<int64>(Count);
  return Hint > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int32>(Hint);
}
}  // namespace

int32 Utf8EncodedLength(int32& Counter, int32 Capacity, const TCHAR* Source, int32 Count) {
  int32 Written = 0;
  const int32 Result = EncodeUnits(nullptr, Capacity, Source, Count, Written);
  if (Result >= 0) {
    Counter += Result;
  }
  return Result;
}

int32 EncodeUtf8(ANSICHAR*& Position, int32 Capacity, const TCHAR* Source, int32 Count) {
  int32 Written = 0;
  const int32 Result = EncodeUnits(Position, Capacity, Source, Count, Written);
  Position += Written;
  return Result;
}

FWideString DecodeUtf8(const ANSICHAR* Text, int32 Count) {
  FWideString Result;
  if (Text == nullptr || Count < 1) {
    return Result;
  }
  const uint8* Bytes = reinterpret_cast<const uint8*>(Text);
  int32 Units = 0;
  DecodeUnits(Bytes, Count, [&Units](uint32) { ++Units; });
  if (Units == 0) {
    return Result;
  }
  TArray<TCHAR>& Chars = Result.GetCharArray();
  Chars.Reserve(Units + 1);
  Chars.AddUninitialized(Units + 1);
  TCHAR* Out = Chars.GetData();
  DecodeUnits(Bytes, Count, [&Out](uint32 Unit) { *Out++ = static_cast<TCHAR>(Unit); });
  *Out = 0;
  return Result;
}

FUtf8TextBuffer::FUtf8TextBuffer(const TCHAR* Text) {
  if (Text == nullptr) {
    return;
  }
  // The zero is counted together with the text: a high surrogate just before it is then encoded
  // as '?' and its byte is part of the size.
  const int32 Count = TextLength(Text) + 1;
  int32 Size = 0;
  if (Utf8EncodedLength(Size, FullSizeHint(Count), Text, Count) < 1) {
    Bytes.Add(0);
    return;
  }
  Bytes.Reserve(Size);
  Bytes.SetNumUninitialized(Size);
  ANSICHAR* Position = Bytes.GetData();
  EncodeUtf8(Position, Size, Text, Count);
}

FUtf8TextBuffer::~FUtf8TextBuffer() = default;
