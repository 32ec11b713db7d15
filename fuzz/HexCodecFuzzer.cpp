// The lenient hexadecimal decoder over any text, and bytes written as hexadecimal decoded back.
// Characters that are not digits must decode as 0, letter case must not matter, an odd length
// must behave as if a 0 led the text, and the decoder must write exactly the size it announces.
#include <cstring>
#include <memory>

#include "FuzzCheck.h"
#include "FuzzInput.h"
#include "FuzzText.h"
#include "codecs/HexCodec.h"
#include "strings/AnsiConversion.h"

namespace {

bool IsHexDigit(TCHAR Unit) {
  return (Unit >= u'0' && Unit <= u'9') || (Unit >= u'a' && Unit <= u'f') ||
         (Unit >= u'A' && Unit <= u'F');
}

// The decoded bytes in a block of exactly the announced size, so that AddressSanitizer sees any
// byte written past it.
TArray<uint8> Decode(const FWideString& Text) {
  const FAnsiTextBuffer Narrow(Text.Text());
  bool bOddLength = true;
  const int32 Size = HexDecodedSize(Narrow.Get(), bOddLength);
  FUZZ_CHECK(Size == (Text.Length() + 1) / 2);
  FUZZ_CHECK(bOddLength == (Text.Length() % 2 != 0));

  std::unique_ptr<uint8[]> Block(new uint8[Size]);
  FUZZ_CHECK(DecodeHexText(Text, Block.get()) == Size);
  TArray<uint8> Bytes;
  Bytes.Append(Block.get(), Size);
  return Bytes;
}

bool SameBytes(const TArray<uint8>& A, const TArray<uint8>& B) {
  return A.Num() == B.Num() &&
         (A.Num() == 0 || std::memcmp(A.GetData(), B.GetData(), A.Num()) == 0);
}

void CheckLenientText(const FWideString& Text) {
  const TArray<uint8> Bytes = Decode(Text);

  FWideString Zeroed(Text);
  for (int32 Index = 0; Index < Zeroed.Length(); ++Index) {
    if (!IsHexDigit(Zeroed[Index])) {
      Zeroed[Index] = u'0';
    }
  }
  FUZZ_CHECK(SameBytes(Decode(Zeroed), Bytes));
  FUZZ_CHECK(SameBytes(Decode(SwapAsciiCase(Text)), Bytes));
  if (Text.Length() % 2 != 0) {
    FWideString Led(u"0");
    Led += Text;
    FUZZ_CHECK(SameBytes(Decode(Led), Bytes));
  }
}

// Each byte written as two digits, in the case the choice bits pick, must decode to itself.
void CheckRoundTrip(const TArray<uint8>& Bytes, uint8 Choice) {
  const TCHAR* Digits = (Choice & 1) != 0 ? u"0123456789ABCDEF" : u"0123456789abcdef";
  FWideString Text;
  for (uint8 Byte : Bytes) {
    const TCHAR Pair[2] = {Digits[Byte >> 4], Digits[Byte & 0x0F]};
    Text.AppendRange(Pair, 2);
  }
  FUZZ_CHECK(SameBytes(Decode(Text), Bytes));
}

}  // namespace

// A text ended by a zero byte, one choice byte, then the bytes to write as hexadecimal.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  FFuzzInput Input(Data, Size);
  const FWideString Text = Input.TakeText();
  const uint8 Choice = Input.TakeByte();
  CheckLenientText(Text);
  CheckRoundTrip(Input.TakeRest(), Choice);
  return 0;
}
