/*
 * Tests ConvertToAnsi and FAnsiTextBuffer. ConvertToAnsi writes one byte per UTF-16 unit,
 * replacing each unit above 127 with the given byte, and returns the end of what it wrote. It
 * returns null when the destination is too small or a count is negative. FAnsiTextBuffer keeps
 * converted text of up to 127 characters inside the object itself and longer text elsewhere,
 * always followed by a zero.
 */
#include "strings/AnsiConversion.h"

#include <gtest/gtest.h>

#include <string>

TEST(AnsiConversionTest, ConvertReplacesUnitsAbove127) {
  struct FCase {
    std::u16string Source;
    int32 DestCount;
    std::string Expected;
    bool bNullResult;
  };
  // 0x7F is kept while 0x80 and above become '?'; a surrogate pair gives two '?' because each unit
  // is replaced on its own.
  const FCase Cases[] = {
      {u"Gr\u00fc\u00dfe", 5, "Gr??e", false},
      {u"\x7F\x80\u0141\xD83D\xDE00", 5, "\x7F????", false},
      {u"", 0, "", false},
      // Too small a destination: the bytes that fit are written, and the result is null.
      {u"abc", 2, "ab", true},
  };
  for (const FCase& C : Cases) {
    SCOPED_TRACE(testing::Message() << "row " << (&C - Cases));
    // Dest is filled with '#' so the byte after the expected text shows that nothing more was
    // written.
    std::string Dest(8, '#');
    const int32 SourceCount = static_cast<int32>(C.Source.size());
    ANSICHAR* End = ConvertToAnsi(Dest.data(), C.DestCount, C.Source.data(), SourceCount, '?');
    EXPECT_EQ(Dest.substr(0, C.Expected.size()), C.Expected);
    EXPECT_EQ(Dest[C.Expected.size()], '#');
    EXPECT_EQ(End, C.bNullResult ? nullptr : Dest.data() + C.Expected.size());
  }
}

TEST(AnsiConversionTest, ConvertRefusesNegativeCounts) {
  std::string Dest(4, '#');
  // A negative source or destination count returns null before any byte is written, so Dest keeps
  // its '#' bytes.
  EXPECT_EQ(ConvertToAnsi(Dest.data(), 4, u"ab", -1, '?'), nullptr);
  EXPECT_EQ(ConvertToAnsi(Dest.data(), -1, u"ab", 2, '?'), nullptr);
  EXPECT_EQ(Dest, "####");
}

TEST(AnsiConversionTest, TextBufferInlineUpTo127Characters) {
  const FAnsiTextBuffer Null(nullptr);
  EXPECT_EQ(Null.Get(), nullptr);
  EXPECT_EQ(Null.Length(), 0);

  struct FCase {
    int32 Length;
    bool bInline;
  };
  // 127 characters still fit inline, while 128 moves the text out of the object.
  const FCase Cases[] = {{0, true}, {127, true}, {128, false}, {300, false}};
  for (const FCase& C : Cases) {
    SCOPED_TRACE(testing::Message() << "row " << (&C - Cases));
    const std::u16string Text = std::u16string(C.Length, u'\u00fc');
    const FAnsiTextBuffer Buffer(Text.c_str());
    const char* Object = reinterpret_cast<const char*>(&Buffer);
    // The text counts as inline when its pointer falls within the object's own bytes.
    const bool bInline = Buffer.Get() >= Object && Buffer.Get() < Object + sizeof(Buffer);
    EXPECT_EQ(bInline, C.bInline);
    EXPECT_EQ(Buffer.Length(), C.Length);
    // The zero is converted with the text; under ASan a block one byte short faults here.
    EXPECT_EQ(std::string(Buffer.Get(), C.Length + 1), std::string(C.Length, '?') + '\0');
  }
}
