/*
 * Tests HexDecodedSize, which gives (length + 1) / 2 and reports whether the length is odd. The
 * size counts every character, so "?x" gives 1. DecodeHexText turns pairs of digits into bytes,
 * reading upper and lower case alike. With an odd count, the first digit stands alone as a low
 * nibble. Any character that is not an ASCII hex digit becomes a zero nibble in its place.
 */
#include "codecs/HexCodec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(HexCodecTest, DecodedSize) {
  struct FCase {
    const ANSICHAR* Text;
    int32 Expected;
    bool bOdd;
  };
  const FCase Cases[] = {
      {"", 0, false}, {"A", 1, true}, {"ABC", 2, true}, {"00ff7F", 3, false}, {"?x", 1, false},
  };
  for (const FCase& C : Cases) {
    SCOPED_TRACE(testing::Message() << "row " << (&C - Cases));
    // bOdd is seeded with the wrong answer, so every call must write it.
    bool bOdd = !C.bOdd;
    EXPECT_EQ(HexDecodedSize(C.Text, bOdd), C.Expected);
    EXPECT_EQ(bOdd, C.bOdd);
  }
  // 63 and 64 digits both need 32 bytes, since the odd digit takes a byte of its own.
  const std::string Key63(63, 'f');
  const std::string Key64(64, 'f');
  bool bOdd = false;
  EXPECT_EQ(HexDecodedSize(Key63.c_str(), bOdd), 32);
  EXPECT_EQ(HexDecodedSize(Key64.c_str(), bOdd), 32);
}

TEST(HexCodecTest, Decode) {
  struct FCase {
    const TCHAR* Text;
    std::vector<uint8> Expected;
  };
  const FCase Cases[] = {
      {u"", {}},
      {u"00ff7F", {0x00, 0xFF, 0x7F}},
      {u"ABCDEF", {0xAB, 0xCD, 0xEF}},
      {u"abcdef", {0xAB, 0xCD, 0xEF}},
      {u"ABC", {0x0A, 0xBC}},
      {u"F", {0x0F}},
      // Anything that is not a digit is a zero nibble, read in place.
      {u"1G2", {0x01, 0x02}},
      {u"0x1f", {0x00, 0x1F}},
      {u" -9", {0x00, 0x09}},
      {u"@`gG:/", {0x00, 0x00, 0x00}},
      // Above 127 nothing narrows to a digit: U+0131 and U+FF11 are not 1, U+0141 is not A.
      {u"\u01311", {0x01}},
      {u"1\uFF11\u0141a", {0x10, 0x0A}},
  };
  for (const FCase& C : Cases) {
    SCOPED_TRACE(testing::Message() << "row " << (&C - Cases));
    const FWideString Text(C.Text);
    // One guard byte past the decoded size shows any write beyond it.
    std::vector<uint8> Output((Text.Length() + 1) / 2 + 1, 0xEE);
    EXPECT_EQ(DecodeHexText(Text, Output.data()), static_cast<int32>(C.Expected.size()));
    EXPECT_EQ(Output.back(), 0xEE);
    Output.pop_back();
    EXPECT_EQ(Output, C.Expected);
  }
}

TEST(HexCodecTest, DecodesKeyTexts) {
  std::u16string Key64;
  std::vector<uint8> Expected64;
  for (int32 Index = 0; Index < 32; ++Index) {
    const char16_t Digits[] = u"0123456789abcdef";
    Key64 += Digits[Index % 16];
    // Byte Index gets high nibble Index % 16 and low nibble Index * 7 % 16. For example, Index 3
    // gives the digits "35", which decode to 0x35.
    Key64 += Digits[(Index * 7) % 16];
    Expected64.push_back(static_cast<uint8>((Index % 16) * 16 + (Index * 7) % 16));
  }
  std::vector<uint8> Output(32);
  EXPECT_EQ(DecodeHexText(Key64.c_str(), 64, Output.data()), 32);
  EXPECT_EQ(Output, Expected64);

  // 63 digits: the first stands alone, then pairs.
  const std::u16string Key63 = std::u16string(u"F").append(Key64, 2);
  std::vector<uint8> Expected63 = Expected64;
  Expected63[0] = 0x0F;
  EXPECT_EQ(DecodeHexText(Key63.c_str(), 63, Output.data()), 32);
  EXPECT_EQ(Output, Expected63);
}
