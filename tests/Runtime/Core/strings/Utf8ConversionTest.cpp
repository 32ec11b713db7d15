#include "strings/Utf8Conversion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
// Encodes the units with the given capacity into a buffer larger than that, so a write past the
// capacity shows up as a changed byte (the buffer is prefilled with '#').
struct FEncoded {
  int32 Result;
  std::string Bytes;
  int32 Advanced;
};

FEncoded Encode(const std::u16string& Units, int32 Capacity) {
  std::vector<ANSICHAR> Buffer(static_cast<size_t>(Capacity) + 8, '#');
  ANSICHAR* Position = Buffer.data();
  const int32 Result =
      EncodeUtf8(Position, Capacity, Units.data(), static_cast<int32>(Units.size()));
  const int32 Advanced = static_cast<int32>(Position - Buffer.data());
  std::string Bytes(Buffer.data(), Buffer.size());
  return {Result, Bytes.substr(0, Bytes.find_last_not_of('#') + 1), Advanced};
}

bool IsInside(const void* Pointer, const void* Object, size_t Size) {
  const char* Start = static_cast<const char*>(Object);
  return Pointer >= Start && Pointer < Start + Size;
}
}  // namespace

TEST(Utf8ConversionTest, EncodesWithReplacements) {
  struct FCase {
    std::u16string Units;
    int32 Capacity;
    std::string Expected;
  };
  const FCase Cases[] = {
      {u"A", 8, "A"},
      {u"\u00e9", 8, "\xC3\xA9"},
      {u"\u07FF\u0800", 8, "\xDF\xBF\xE0\xA0\x80"},
      {u"\uFFFD", 8, "\xEF\xBF\xBD"},
      {u"\xD83D\xDE00", 8, "\xF0\x9F\x98\x80"},
      {u"\xDBFF\xDFFF", 8, "\xF4\x8F\xBF\xBF"},
      {u"\xDC00", 8, "?"},
      {u"\uFFFE\uFFFF", 8, "??"},
      // A high surrogate not followed by a low one is '?' on its own; the next unit still counts.
      {u"\xD83D"
       u"A",
       8, "?A"},
      {u"\xD83D\xD83D\xDE00", 8, "?\xF0\x9F\x98\x80"},
      // A high surrogate at the very end is dropped.
      {u"a\xD83D", 8, "a"},
      // Multi-byte forms that no longer fit become '?'.
      {u"\u00e9", 1, "?"},
      {u"\u20AC", 2, "?"},
      {u"\xD83D\xDE00", 3, "?"},
      {u"a\u20AC", 3, "a?"},
  };
  for (const FCase& C : Cases) {
    SCOPED_TRACE(testing::Message() << "row " << (&C - Cases));
    const FEncoded Result = Encode(C.Units, C.Capacity);
    EXPECT_EQ(Result.Bytes, C.Expected);
    EXPECT_EQ(Result.Result, static_cast<int32>(C.Expected.size()));
    EXPECT_EQ(Result.Advanced, Result.Result);

    int32 Counter = 5;
    EXPECT_EQ(
        Utf8EncodedLength(Counter, C.Capacity, C.Units.data(), static_cast<int32>(C.Units.size())),
        Result.Result);
    EXPECT_EQ(Counter, 5 + Result.Result);
  }
}

TEST(Utf8ConversionTest, EncodeFailsWithoutWritingPastCapacity) {
  const FEncoded Full = Encode(u"ab", 1);
  EXPECT_EQ(Full.Result, -1);
  EXPECT_EQ(Full.Bytes, "a");
  EXPECT_EQ(Full.Advanced, 1);

  const FEncoded None = Encode(u"a", 0);
  EXPECT_EQ(None.Result, -1);
  EXPECT_EQ(None.Bytes, "");

  int32 Counter = 2;
  EXPECT_EQ(Utf8EncodedLength(Counter, 1, u"ab", 2), -1);
  EXPECT_EQ(Counter, 2);
}

TEST(Utf8ConversionTest, TextBufferHoldsEncodedTextWithZero) {
  const FUtf8TextBuffer Null(nullptr);
  EXPECT_EQ(Null.Get(), nullptr);
  EXPECT_EQ(Null.Length(), 0);

  struct FCase {
    std::u16string Text;
    std::string Expected;
  };
  const FCase Cases[] = {
      {u"", ""},
      {u"Gr\u00fc\u00dfe \xD83D\xDE00",
       "Gr\xC3\xBC\xC3\x9F"
       "e \xF0\x9F\x98\x80"},
      // The '?' of a high surrogate just before the zero needs its own byte.
      {u"ab\xD83D", "ab?"},
      {std::u16string(200, u'\xD83D'), std::string(200, '?')},
  };
  for (const FCase& C : Cases) {
    SCOPED_TRACE(testing::Message() << "row " << (&C - Cases));
    const FUtf8TextBuffer Buffer(C.Text.c_str());
    ASSERT_NE(Buffer.Get(), nullptr);
    EXPECT_EQ(Buffer.Length(), static_cast<int32>(C.Expected.size()));
    EXPECT_EQ(std::string(Buffer.Get(), Buffer.Length() + 1), C.Expected + '\0');
  }
}

TEST(Utf8ConversionTest, TextBufferInlineUpTo127Bytes) {
  struct FCase {
    std::u16string Text;
    bool bInline;
  };
  const FCase Cases[] = {
      {std::u16string(127, u'a'), true},
      {std::u16string(128, u'a'), false},
      // 63 two-byte characters and one byte: 127 bytes.
      {std::u16string(63, u'\u00e9') + u"a", true},
      {std::u16string(64, u'\u00e9'), false},
  };
  for (const FCase& C : Cases) {
    SCOPED_TRACE(testing::Message() << "row " << (&C - Cases));
    const FUtf8TextBuffer Buffer(C.Text.c_str());
    EXPECT_EQ(IsInside(Buffer.Get(), &Buffer, sizeof(Buffer)), C.bInline);
    EXPECT_EQ(Buffer.Get()[Buffer.Length()], 0);
  }
}

TEST(Utf8ConversionTest, DecodesWithMaximalSubpartReplacement) {
  struct FCase {
    std::string Bytes;
    std::u16string Expected;
  };
  const FCase Cases[] = {
      {"A", u"A"},
      {"\xC3\xA9", u"\u00e9"},
      {"\xE2\x82\xAC", u"\u20AC"},
      {"\xEF\xBF\xBF", u"\uFFFF"},
      {"\xF0\x9F\x98\x80", u"\xD83D\xDE00"},
      {"\xF4\x8F\xBF\xBF", u"\xDBFF\xDFFF"},
      // Bytes that cannot start a sequence.
      {"\x80", u"\uFFFD"},
      {"\xBF"
       "a",
       u"\uFFFD"
       u"a"},
      {"\xF5\x80", u"\uFFFD\uFFFD"},
      {"\xFF", u"\uFFFD"},
      // Overlong forms: C0/C1 never lead; E0 and F0 refuse their low second bytes.
      {"\xC0\xAF", u"\uFFFD\uFFFD"},
      {"\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},
      {"\xF0\x8F\xBF\xBF", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
      // Surrogate code points and values above U+10FFFF.
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
      {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
      // A sequence cut short is one replacement; the byte that cut it is read again.
      {"\xE2\x82"
       "A",
       u"\uFFFD"
       u"A"},
      {"\xF0\x9F\x98"
       "A",
       u"\uFFFD"
       u"A"},
      {"\xE2\xC3\xA9", u"\uFFFD\u00e9"},
      // Truncated at the end.
      {"a\xE2\x82", u"a\uFFFD"},
      {"\xF0\x9F\x98", u"\uFFFD"},
      {"\xC3", u"\uFFFD"},
  };
  for (const FCase& C : Cases) {
    SCOPED_TRACE(testing::Message() << "row " << (&C - Cases));
    const FWideString Result = DecodeUtf8(C.Bytes.data(), static_cast<int32>(C.Bytes.size()));
    EXPECT_EQ(Result, FWideString(C.Expected.c_str()));
    EXPECT_EQ(Result.GetCharArray().Capacity(), static_cast<int32>(C.Expected.size()) + 1);
  }
}

TEST(Utf8ConversionTest, DecodeStopsAtCountOrZero) {
  EXPECT_EQ(DecodeUtf8("abc", 2), FWideString(u"ab"));
  EXPECT_EQ(DecodeUtf8("a\0b", 3), FWideString(u"a"));
  // A zero inside a sequence ends it like any other bad byte.
  EXPECT_EQ(DecodeUtf8("\xE2\x82\0", 3), FWideString(u"\uFFFD"));
  // Count stops a sequence that runs on past it.
  EXPECT_EQ(DecodeUtf8("\xC3\xA9", 1), FWideString(u"\uFFFD"));

  for (const FWideString& Empty :
       {DecodeUtf8(nullptr, 4), DecodeUtf8("abc", 0), DecodeUtf8("abc", -1), DecodeUtf8("", 1)}) {
    EXPECT_EQ(Empty.GetCharArray().Num(), 0);
    EXPECT_EQ(Empty.GetCharArray().Capacity(), 0);
  }
}

TEST(Utf8ConversionTest, RoundTripsThroughEncode) {
  const TCHAR* Text =
      u"a\u007F\u0080\u00e9\u07FF\u0800\u20AC\uFFFD\xD800\xDC00\xD83D\xDE00\xDBFF\xDFFF";
  const FUtf8TextBuffer Encoded(Text);
  EXPECT_EQ(DecodeUtf8(Encoded.Get(), Encoded.Length()), FWideString(Text));
}
