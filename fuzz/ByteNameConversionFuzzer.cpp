// Byte names to text and back. Any bytes must decode to text that encodes back to exactly those
// bytes, and valid UTF-8 must decode as the UTF-8 decoder does. Any text must encode to what
// decodes back to it, unless it holds a unit no byte name gives, which the encoder reports.
#include <cstring>

#include "FuzzCheck.h"
#include "FuzzInput.h"
#include "strings/ByteNameConversion.h"
#include "strings/Utf8Conversion.h"

namespace {

bool IsSurrogate(uint32 Unit) {
  return Unit >= 0xD800 && Unit <= 0xDFFF;
}

bool IsEscape(uint32 Unit) {
  return Unit >= 0xDC80 && Unit <= 0xDCFF;
}

bool IsPairAt(const TCHAR* Units, int32 Index, int32 Count) {
  return Units[Index] >= 0xD800 && Units[Index] <= 0xDBFF && Index + 1 < Count &&
         Units[Index + 1] >= 0xDC00 && Units[Index + 1] <= 0xDFFF;
}

void CheckBytes(const TArray<uint8>& Bytes) {
  int32 Before = 0;
  while (Before < Bytes.Num() && Bytes[Before] != 0) {
    ++Before;
  }
  const ANSICHAR* Name = reinterpret_cast<const ANSICHAR*>(Bytes.GetData());
  const FWideString Text = DecodeByteName(Name, Bytes.Num());
  FUZZ_CHECK(Text.Length() <= Before);

  bool bEscaped = false;
  for (int32 Index = 0; Index < Text.Length(); ++Index) {
    FUZZ_CHECK(Text[Index] != 0);
    if (IsPairAt(Text.Text(), Index, Text.Length())) {
      ++Index;
      continue;
    }
    FUZZ_CHECK(!IsSurrogate(Text[Index]) || IsEscape(Text[Index]));
    bEscaped = bEscaped || IsEscape(Text[Index]);
  }

  const FByteNameBuffer Encoded(Text.Text());
  FUZZ_CHECK(Encoded.IsExact());
  FUZZ_CHECK(Encoded.Length() == Before && Encoded.Get()[Before] == 0);
  FUZZ_CHECK(Before == 0 || std::memcmp(Encoded.Get(), Name, Before) == 0);
  if (!bEscaped) {
    FUZZ_CHECK(Text == DecodeUtf8(Name, Bytes.Num()));
  }
}

void CheckUnits(const TArray<TCHAR>& Units) {
  TArray<TCHAR> Text;
  bool bNameless = false;
  for (int32 Index = 0; Index < Units.Num() && Units[Index] != 0; ++Index) {
    if (IsPairAt(Units.GetData(), Index, Units.Num())) {
      Text.Add(Units[Index++]);
    } else {
      bNameless = bNameless || (IsSurrogate(Units[Index]) && !IsEscape(Units[Index]));
    }
    Text.Add(Units[Index]);
  }
  Text.Add(0);

  const FByteNameBuffer Encoded(Text.GetData());
  FUZZ_CHECK(Encoded.IsExact() == !bNameless);
  FUZZ_CHECK(static_cast<int32>(std::strlen(Encoded.Get())) == Encoded.Length());
  if (bNameless) {
    return;
  }
  // Escapes may join into a valid sequence (U+DCC3 U+DCA9 is the name of U+00E9), so the text
  // comes back only through its bytes; the bytes themselves always come back.
  const FWideString Decoded = DecodeByteName(Encoded.Get(), Encoded.Length());
  const FByteNameBuffer Again(Decoded.Text());
  FUZZ_CHECK(Again.Length() == Encoded.Length());
  FUZZ_CHECK(std::memcmp(Again.Get(), Encoded.Get(), Encoded.Length()) == 0);
  bool bEscaped = false;
  for (int32 Index = 0; Index + 1 < Text.Num(); ++Index) {
    bEscaped = bEscaped || IsEscape(Text[Index]);
  }
  if (!bEscaped) {
    FUZZ_CHECK(Decoded == FWideString(Text.GetData()));
  }
}

}  // namespace

// The input read twice: as bytes to decode and as UTF-16 units (little-endian pairs) to encode.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  FFuzzInput Input(Data, Size);
  const TArray<uint8> Bytes = Input.TakeRest();
  TArray<TCHAR> Units;
  for (int32 Index = 0; Index + 1 < Bytes.Num(); Index += 2) {
    Units.Add(static_cast<TCHAR>(Bytes[Index] | (Bytes[Index + 1] << 8)));
  }
  CheckBytes(Bytes);
  CheckUnits(Units);
  return 0;
}
