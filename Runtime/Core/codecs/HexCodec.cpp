// Hexadecimal decoding for the key text.
#include "codecs/HexCodec.h"

namespace {

// Gives the value of one hex digit in either case; any other character counts as 0.
uint8 DigitValue(TCHAR Char) {
  if (Char >= u'0' && Char <= u'9') {
    return static_cast<uint8>(Char - u'0');
  }
  if (Char >= u'A' && Char <= u'F') {
    return static_cast<uint8>(Char - u'A' + 10);
  }
  if (Char >= u'a' && Char <= u'f') {
    return static_cast<uint8>(Char - u'a' + 10);
  }
  return 0;
}

}  // namespace

// Counts characters up to the terminator, and null text counts as empty. An odd count rounds up,
// because the leading digit takes a byte of its own: "abc" gives 2 and sets bOddLength.
int32 HexDecodedSize(const ANSICHAR* Text, bool& bOddLength) {
  int32 Length = 0;
  if (Text != nullptr) {
    while (Text[Length] != 0) {
      ++Length;
    }
  }
  bOddLength = (Length % 2) != 0;
  return Length / 2 + (bOddLength ? 1 : 0);
}

// Output must hold (Count + 1) / 2 bytes. With an odd Count the first digit alone fills the first
// byte, so "abc" decodes to 0x0A, 0xBC. After that, digits go two per byte, high digit first.
int32 DecodeHexText(const TCHAR* Text, int32 Count, uint8* Output) {
  if (Text == nullptr || Count < 1) {
    return 0;
  }
  int32 Read = 0;
  int32 Written = 0;
  if (Count % 2 != 0) {
    Output[Written++] = DigitValue(Text[Read++]);
  }
  while (Read < Count) {
    Output[Written++] =
        static_cast<uint8>(DigitValue(Text[Read]) * 16 + DigitValue(Text[Read + 1]));
    Read += 2;
  }
  return Written;
}

int32 DecodeHexText(const FWideString& Text, uint8* Output) {
  return DecodeHexText(Text.Text(), Text.Length(), Output);
}
