// The first line of a key file as the tool reads it: bytes as they are, or UTF-8 or UTF-16 after
// a byte order mark, whether the file comes in one read or a byte at a time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "KeyLineInternal.h"
#include "Utf16Bytes.h"
#include "Utf8Text.h"

namespace {

const std::u16string Key = u"00112233445566778899aabbccddeeff00112233445566778899AABBCCDDEEFF";
const std::string Key8(Key.begin(), Key.end());

std::string Le(const std::u16string& Text) {
  return Utf16Bytes(Text, false);
}

std::string Be(const std::u16string& Text) {
  return Utf16Bytes(Text, true);
}

}  // namespace

TEST(KeyLineTest, DecodesTheFirstLine) {
  struct FRow {
    const char* Name;
    // The bytes up to the end of the first line break, or the whole file when it has none.
    std::string Line;
    // What follows the line break.
    std::string Rest;
    std::u16string Expected;
  };
  const FRow Rows[] = {
      {"Bytes", Key8 + "\n", "second\n", Key},
      {"BytesCrLfAndBlanks", Key8 + " \t\r\n", "", Key},
      {"BytesWithoutLineBreak", Key8, "", Key},
      {"BytesNotUtf8AreKept", "ab\xE9\n", "", u"ab\xDCE9"},
      {"BytesEndAtZero",
       std::string("12\0"
                   "34\n",
                   6),
       "", u"12"},
      {"HalfAUtf16MarkIsBytes", "\xFF\n", "\xFE", u"\xDCFF"},
      {"EmptyFile", "", "", u""},
      {"Utf8MarkCrLf", "\xEF\xBB\xBF" + Key8 + "\r\n", "next\r\n", Key},
      {"Utf8MarkLf", "\xEF\xBB\xBF" + Key8 + "\n", "", Key},
      {"Utf8MarkDroppedOnce",
       "\xEF\xBB\xBF\xEF\xBB\xBF"
       "ab\n",
       "", u"\uFEFFab"},
      {"Utf16LeCrLfAndBlanks", Le(u"\uFEFF" + Key + u" \t\r\n"), Le(u"next\r\n"), Key},
      {"Utf16LeLf", Le(u"\uFEFF" + Key + u"\n"), Le(u"next"), Key},
      {"Utf16BeCrLf", Be(u"\uFEFF" + Key + u"\r\n"), Be(u"next\r\n"), Key},
      {"Utf16BeLf", Be(u"\uFEFF" + Key + u"\n"), Be(u"next"), Key},
      {"Utf16WithoutLineBreak", Le(u"\uFEFF" + Key), "", Key},
      // U+010A and U+0A00 each hold a '\n' byte, and "1" U+0A00 a '\n' byte pair off the units.
      {"Utf16LeNewlineByteInsideUnits", Le(u"\uFEFF\u010A1\u0A00\n"), "", u"\u010A1\u0A00"},
      {"Utf16BeNewlineByteInsideUnits", Be(u"\uFEFF\u010A1\u0A00\n"), "", u"\u010A1\u0A00"},
      // Units pass as they are, a lone surrogate too, as -key's text would hold them.
      {"Utf16UnitsKept", Le(u"\uFEFF\U0001F511\xD800\n"), "", u"\U0001F511\xD800"},
      {"Utf16EndsAtZero",
       Le(std::u16string(u"\uFEFF12\0"
                         u"34\n",
                         7)),
       "", u"12"},
      {"Utf16OddLastByteLeftOut", Le(u"\uFEFF12") + "3", "", u"12"},
      {"Utf16MarkAlone", Le(u"\uFEFF"), "", u""},
  };
  for (const FRow& Row : Rows) {
    const std::string File = Row.Line + Row.Rest;
    // One read takes the whole file; reads of one byte stop right after the line break.
    for (const size_t ReadSize : {size_t{4096}, size_t{1}}) {
      SCOPED_TRACE(testing::Message() << Row.Name << ", reads of " << ReadSize);
      std::vector<uint8> Buffer(4096);
      size_t Taken = 0;
      const int32 Read = ReadKeyLineStart(
          Buffer.data(), static_cast<int32>(Buffer.size()), [&](uint8* Destination, int32 Count) {
            const size_t Size =
                std::min({ReadSize, static_cast<size_t>(Count), File.size() - Taken});
            std::memcpy(Destination, File.data() + Taken, Size);
            Taken += Size;
            return static_cast<int32>(Size);
          });
      EXPECT_EQ(static_cast<size_t>(Read), ReadSize == 1 ? Row.Line.size() : File.size());
      const FWideString Decoded = DecodeKeyLine(Buffer.data(), Read);
      EXPECT_EQ(std::u16string(Decoded.Text()), Row.Expected) << Utf8Text(Decoded);
    }
  }
}
