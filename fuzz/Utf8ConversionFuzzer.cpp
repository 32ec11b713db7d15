// UTF-8 encoding of any UTF-16 units and decoding of any bytes. The encoder must write exactly
// what it counts and never past its room, and decoding what it wrote must give the units back
// (with '?' for what UTF-8 cannot carry). The decoder must give well-formed UTF-16 that survives
// a round trip, and must give valid UTF-8 back byte for byte.
#include <cstring>
#include <memory>

#include "FuzzCheck.h"
#include "FuzzInput.h"
#include "strings/Utf8Conversion.h"

namespace {

bool IsHighSurrogate(TCHAR Unit) {
  return Unit >= 0xD800 && Unit <= 0xDBFF;
}

bool IsLowSurrogate(TCHAR Unit) {
  return Unit >= 0xDC00 && Unit <= 0xDFFF;
}

// What the units become after a trip through UTF-8: lone surrogates, U+FFFE and U+FFFF turn
// into '?', a high surrogate that ends the input is dropped, and decoding stops at a zero.
FWideString AfterRoundTrip(const TArray<TCHAR>& Units) {
  FWideString Result;
  for (int32 Index = 0; Index < Units.Num(); ++Index) {
    const TCHAR Unit = Units[Index];
    if (Unit == 0) {
      break;
    }
    if (IsHighSurrogate(Unit) && Index + 1 < Units.Num() && IsLowSurrogate(Units[Index + 1])) {
      Result.AppendRange(&Units[Index], 2);
      ++Index;
      continue;
    }
    if (IsHighSurrogate(Unit) && Index + 1 == Units.Num()) {
      break;
    }
    const bool bCarried =
        !IsHighSurrogate(Unit) && !IsLowSurrogate(Unit) && Unit != 0xFFFE && Unit != 0xFFFF;
    const TCHAR Kept = bCarried ? Unit : u'?';
    Result.AppendRange(&Kept, 1);
  }
  return Result;
}

// Encodes into a block of exactly Capacity bytes, so that AddressSanitizer sees any byte
// written past the room given.
int32 Encode(const TArray<TCHAR>& Units, int32 Capacity, std::unique_ptr<ANSICHAR[]>& Block) {
  Block.reset(new ANSICHAR[Capacity]);
  ANSICHAR* Position = Block.get();
  const int32 Written = EncodeUtf8(Position, Capacity, Units.GetData(), Units.Num());
  if (Written >= 0) {
    FUZZ_CHECK(Written <= Capacity);
    FUZZ_CHECK(Position == Block.get() + Written);
  } else {
    FUZZ_CHECK(Written == -1);
    FUZZ_CHECK(Position >= Block.get() && Position <= Block.get() + Capacity);
  }
  int32 Counter = 5;
  const int32 Counted = Utf8EncodedLength(Counter, Capacity, Units.GetData(), Units.Num());
  FUZZ_CHECK(Counted == Written);
  FUZZ_CHECK(Counter == 5 + (Written >= 0 ? Written : 0));
  return Written;
}

void CheckEncoder(const TArray<TCHAR>& Units, uint8 Choice) {
  const int32 FullRoom = 4 * Units.Num();
  int32 Counter = 0;
  const int32 Length = Utf8EncodedLength(Counter, FullRoom, Units.GetData(), Units.Num());
  FUZZ_CHECK(Length >= 0 && Length <= FullRoom);

  std::unique_ptr<ANSICHAR[]> Block;
  FUZZ_CHECK(Encode(Units, Length, Block) == Length);
  FUZZ_CHECK(DecodeUtf8(Block.get(), Length) == AfterRoundTrip(Units));

  // Any smaller room: the encoder stops or substitutes, but stays inside it.
  if (Length > 0) {
    Encode(Units, Choice % Length, Block);
  }

  // The zero-terminated form holds the units up to their first zero encoded together with that
  // zero, so a high surrogate just before it becomes '?' rather than being dropped.
  TArray<TCHAR> Text;
  for (TCHAR Unit : Units) {
    if (Unit == 0) {
      break;
    }
    Text.Add(Unit);
  }
  Text.Add(0);
  const FUtf8TextBuffer Buffer(Text.GetData());
  FUZZ_CHECK(Buffer.Get() != nullptr && Buffer.Get()[Buffer.Length()] == 0);
  Counter = 0;
  FUZZ_CHECK(Buffer.Length() + 1 ==
             Utf8EncodedLength(Counter, 4 * Text.Num(), Text.GetData(), Text.Num()));
  FUZZ_CHECK(Encode(Text, Buffer.Length() + 1, Block) == Buffer.Length() + 1);
  FUZZ_CHECK(std::memcmp(Block.get(), Buffer.Get(), Buffer.Length() + 1) == 0);
}

void CheckDecoder(const TArray<uint8>& Bytes) {
  int32 Before = 0;
  while (Before < Bytes.Num() && Bytes[Before] != 0) {
    ++Before;
  }
  const FWideString Text =
      DecodeUtf8(reinterpret_cast<const ANSICHAR*>(Bytes.GetData()), Bytes.Num());
  FUZZ_CHECK(Text.Length() <= Before);

  bool bReplaced = false;
  bool bNonCharacter = false;
  for (int32 Index = 0; Index < Text.Length(); ++Index) {
    const TCHAR Unit = Text[Index];
    FUZZ_CHECK(Unit != 0);
    if (IsHighSurrogate(Unit)) {
      FUZZ_CHECK(Index + 1 < Text.Length() && IsLowSurrogate(Text[Index + 1]));
      ++Index;
      continue;
    }
    FUZZ_CHECK(!IsLowSurrogate(Unit));
    bReplaced = bReplaced || Unit == 0xFFFD;
    bNonCharacter = bNonCharacter || Unit == 0xFFFE || Unit == 0xFFFF;
  }

  const FUtf8TextBuffer Encoded(Text.Text());
  const FWideString Again = DecodeUtf8(Encoded.Get(), Encoded.Length());
  FUZZ_CHECK(Again == AfterRoundTrip(Text.GetCharArray()));
  // Nothing replaced means the bytes were valid UTF-8, and valid UTF-8 comes back unchanged.
  if (!bReplaced && !bNonCharacter) {
    FUZZ_CHECK(Encoded.Length() == Before);
    FUZZ_CHECK(Before == 0 || std::memcmp(Encoded.Get(), Bytes.GetData(), Before) == 0);
  }
}

}  // namespace

// One choice byte, then the rest read twice: as UTF-16 units (little-endian pairs) to encode and
// as bytes to decode.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  FFuzzInput Input(Data, Size);
  const uint8 Choice = Input.TakeByte();
  const TArray<uint8> Bytes = Input.TakeRest();

  TArray<TCHAR> Units;
  for (int32 Index = 0; Index + 1 < Bytes.Num(); Index += 2) {
    Units.Add(static_cast<TCHAR>(Bytes[Index] | (Bytes[Index + 1] << 8)));
  }
  CheckEncoder(Units, Choice);
  CheckDecoder(Bytes);
  return 0;
}
