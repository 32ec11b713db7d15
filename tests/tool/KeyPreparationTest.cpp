#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "StorageFileTool.h"
#include "ToolTestSupport.h"

namespace {
const std::string WrongSize =
    "Error: bad encryption key provided, wrong size. Must be 64 base-64 characters.\n";

// 64 digits whose pairs are the bytes 0x00, 0x11, ..., 0xFF, 0x00, ... (byte i is 0x11 * i).
std::u16string Key64() {
  std::u16string Key;
  for (int Index = 0; Index < 32; ++Index) {
    const char16_t Digit = u"0123456789ABCDEF"[Index % 16];
    Key += Digit;
    Key += Digit;
  }
  return Key;
}

std::vector<uint8> Bytes(const FSecretBytes& Array) {
  return std::vector<uint8>(Array.GetData(), Array.GetData() + Array.Num());
}

std::vector<uint8> Key64Bytes() {
  std::vector<uint8> Expected;
  for (int Index = 0; Index < 32; ++Index) {
    Expected.push_back(static_cast<uint8>((Index % 16) * 0x11));
  }
  return Expected;
}
}  // namespace

TEST(StorageFileToolTest, PreparesKeys) {
  const std::u16string Key = Key64();
  std::u16string Lower = Key;
  for (char16_t& Char : Lower) {
    Char = (Char >= u'A' && Char <= u'F') ? Char + 32 : Char;
  }
  const std::vector<uint8> Plain = Key64Bytes();

  std::vector<uint8> OneChar = Plain;
  OneChar[0] ^= 'A';
  // Only the first 32 characters of a long user id count: the tail "zz..." must not show.
  std::u16string LongUser = u"0123456789abcdefghijklmnopqrstuvzzzzzzzz";
  std::vector<uint8> Long = Plain;
  for (int Index = 0; Index < 32; ++Index) {
    Long[Index] ^= static_cast<uint8>(LongUser[Index]);
  }
  // U+0141 counts as its low byte 0x41; U+00FF as 0xFF.
  std::vector<uint8> Wide = Plain;
  Wide[0] ^= 0x41;
  Wide[1] ^= 0xFF;
  std::vector<uint8> Odd = Plain;
  Odd[0] = 0x0F;
  // A character above 127 counts once toward the size and decodes as a zero nibble, even when
  // its low byte is a digit (U+0141 ends in 0x41, 'A').
  std::vector<uint8> NonAscii = Plain;
  NonAscii[1] = 0x01;

  struct FCase {
    std::u16string Key;
    std::u16string User;
    bool bTitleMode;
    std::vector<uint8> Expected;
  };
  const FCase Cases[] = {
      {Key, u"", true, Plain},
      {Lower, u"", true, Plain},
      {std::u16string(u"F").append(Key, 2), u"", true, Odd},
      {Key.substr(0, 2) + u"\u0141" + Key.substr(3), u"", true, NonAscii},
      {Key.substr(2), u"", true, {}},
      {Key + u"0", u"", true, {}},
      {Key.substr(2), u"u", false, {}},
      // A user id given in title mode is not used.
      {Key, u"A", true, Plain},
      {Key, u"A", false, OneChar},
      {Key, LongUser, false, Long},
      {Key, u"\u0141\u00FF", false, Wide},
  };
  for (const FCase& C : Cases) {
    SCOPED_TRACE(testing::Message() << "row " << (&C - Cases));
    FStorageFileTool Tool;
    const std::u16string Mode = C.bTitleMode ? u"title" : u"user";
    ParseArguments(Tool, {u"-input", u"i", u"-output", u"o", u"-key", C.Key.c_str(), u"-mode",
                          Mode.c_str(), u"-user", C.User.empty() ? u"" : C.User.c_str()});
    testing::internal::CaptureStdout();
    const FSecretBytes Prepared = C.bTitleMode ? Tool.DecodeKey() : Tool.PrepareVornholdKey();
    const std::string Output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(Bytes(Prepared), C.Expected);
    EXPECT_EQ(Output, C.Expected.empty() ? WrongSize : std::string());
  }
}

// A refused key ends the run before any file: the count is 0 and only the key message shows.
TEST(StorageFileToolTest, RunWithWrongKeySizeProcessesNothing) {
  FStorageFileTool Tool;
  ParseArguments(Tool, {u"-input", u"i", u"-output", u"o", u"-key", u"abc", u"-mode", u"title"});
  ASSERT_TRUE(Tool.IsValid());
  testing::internal::CaptureStdout();
  EXPECT_EQ(Tool.RunTool(), 0u);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), WrongSize);
}
