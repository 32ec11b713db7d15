#include "strings/ByteNameConversion.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string BytesOf(const FByteNameBuffer& Buffer) {
  return std::string(Buffer.Get(), Buffer.Length());
}

}  // namespace

// Each name decodes to the text shown and that text encodes back to the same bytes.
TEST(ByteNameConversionTest, RoundTripsEveryName) {
  struct FCase {
    const char* Name;
    std::string Bytes;
    std::u16string Text;
  };
  const FCase Cases[] = {
      {"Ascii", "a.qh", u"a.qh"},
      {"Empty", "", u""},
      {"Latin1", "caf\xe9.qh", u"caf\xDCE9.qh"},
      {"LoneFF", "\xff", u"\xDCFF"},
      {"LoneContinuation", "\x80", u"\xDC80"},
      {"ValidTwoBytes", "\xc3\xa9", u"\u00e9"},
      {"ValidFourBytes", "\xf0\x9f\x98\x80", u"\xD83D\xDE00"},
      // Noncharacters are valid UTF-8 and names like any other.
      {"Noncharacters", "\xef\xbf\xbe\xef\xbf\xbf", u"\uFFFE\uFFFF"},
      // One escape per byte, where UTF-8 decoding gives one U+FFFD per ill-formed part.
      {"TruncatedSequence", "\xe2\x82x", u"\xDCE2\xDC82x"},
      {"Overlong", "\xc0\xaf", u"\xDCC0\xDCAF"},
      {"EncodedSurrogate", "\xed\xa0\x80", u"\xDCED\xDCA0\xDC80"},
      {"AboveLargestCodePoint", "\xf4\x90\x80\x80", u"\xDCF4\xDC90\xDC80\xDC80"},
      {"SequenceCutByTheEnd", "a\xf0\x9f\x98", u"a\xDCF0\xDC9F\xDC98"},
  };
  for (const FCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    const FWideString Text = DecodeByteName(C.Bytes.data(), static_cast<int32>(C.Bytes.size()));
    EXPECT_EQ(Text, FWideString(C.Text.c_str()));
    const FByteNameBuffer Encoded(C.Text.c_str());
    EXPECT_TRUE(Encoded.IsExact());
    EXPECT_EQ(BytesOf(Encoded), C.Bytes);
    EXPECT_EQ(Encoded.Get()[Encoded.Length()], 0);
  }
}

// Units no name decodes to are written as '?' and reported, so that no caller takes them for a
// name.
TEST(ByteNameConversionTest, ReportsUnitsWithoutAName) {
  struct FCase {
    const char* Name;
    std::u16string Text;
    std::string Bytes;
    bool bExact;
  };
  const FCase Cases[] = {
      {"LoneHighSurrogate",
       u"a\xD83D"
       u"b",
       "a?b", false},
      {"LowSurrogateBelowEscapes", u"\xDC7F", "?", false},
      {"LowSurrogateAboveEscapes", u"\xDD00", "?", false},
      // A pair wins over an escape in its low half.
      {"PairWithEscapeRangeLowHalf", u"\xD800\xDC80", "\xf0\x90\x82\x80", true},
      // Escapes that together spell valid UTF-8 give its bytes, which decode to the character.
      {"EscapesSpellingACharacter", u"\xDCC3\xDCA9", "\xc3\xa9", true},
  };
  for (const FCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    const FByteNameBuffer Encoded(C.Text.c_str());
    EXPECT_EQ(BytesOf(Encoded), C.Bytes);
    EXPECT_EQ(Encoded.IsExact(), C.bExact);
  }
}

TEST(ByteNameConversionTest, DecodingStopsAtZeroOrCount) {
  EXPECT_EQ(DecodeByteName("ab\0c", 4), FWideString(u"ab"));
  EXPECT_EQ(DecodeByteName("abc", 2), FWideString(u"ab"));
  EXPECT_EQ(DecodeByteName("\xc3\xa9", 1), FWideString(u"\xDCC3"));
  EXPECT_TRUE(DecodeByteName(nullptr, 3).IsEmpty());
  EXPECT_TRUE(DecodeByteName("abc", 0).IsEmpty());

  const FByteNameBuffer Null(nullptr);
  EXPECT_EQ(BytesOf(Null), "");
  EXPECT_TRUE(Null.IsExact());
}

// Names past the inline room and past the decoder's inline units.
TEST(ByteNameConversionTest, LongNames) {
  std::string Bytes;
  for (int Index = 0; Index < 300; ++Index) {
    Bytes += Index % 3 == 0 ? "\xe9" : "\xc3\xa9";
  }
  const FWideString Text = DecodeByteName(Bytes.data(), static_cast<int32>(Bytes.size()));
  EXPECT_EQ(Text.Length(), 300);
  const FByteNameBuffer Encoded(Text.Text());
  EXPECT_EQ(BytesOf(Encoded), Bytes);
}
