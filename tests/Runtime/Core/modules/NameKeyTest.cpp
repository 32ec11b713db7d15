/*
 * Tests FNameKey, which splits text ending in '_' and digits into plain text and a number one
 * above the digits' value, so 0 means no suffix. A suffix with a leading zero, or one whose value
 * plus one would pass 2147483647, stays in the plain text. Equality ignores ASCII case, and the
 * first spelling seen is the one stored. Empty and null text give the none key at index 0, texts
 * of 1024 or more characters become an error name, and threads interning the same texts get the
 * same indices.
 */
#include "modules/NameKey.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {
// Plain reads the key's stored plain text up to its terminating zero.
std::u16string Plain(FNameKey Key) {
  return std::u16string(Key.GetPlainText().Text());
}
}  // namespace

TEST(NameKeyTest, NumberSuffixRules) {
  struct FCase {
    const char16_t* Text;
    const char16_t* PlainText;
    uint32 Number;
  };
  // Worked rows: "Core_7" gives "Core" and 8; "Core_07" and "Core_00" keep their leading zero
  // whole. "Core_2147483646" gives 2147483647, but "Core_2147483647" would need 2147483648, so it
  // stays whole. "A__3" splits at the last '_' and "_5" leaves empty plain text. ToString gives
  // the original text back in every row.
  const FCase Cases[] = {
      {u"Core", u"Core", 0},
      {u"Core_0", u"Core", 1},
      {u"Core_7", u"Core", 8},
      {u"Core_10", u"Core", 11},
      {u"Core_07", u"Core_07", 0},
      {u"Core_00", u"Core_00", 0},
      {u"Core_1234567890", u"Core", 1234567891},
      {u"Core_2147483646", u"Core", 2147483647},
      {u"Core_2147483647", u"Core_2147483647", 0},
      {u"Core_9999999999", u"Core_9999999999", 0},
      {u"Core_12345678901", u"Core_12345678901", 0},
      {u"Core_", u"Core_", 0},
      {u"Core7", u"Core7", 0},
      {u"Core_-1", u"Core_-1", 0},
      {u"A__3", u"A_", 4},
      {u"_5", u"", 6},
  };
  for (const FCase& C : Cases) {
    SCOPED_TRACE(testing::Message() << "row " << (&C - Cases));
    const FNameKey Key(C.Text);
    EXPECT_EQ(Plain(Key), std::u16string(C.PlainText));
    EXPECT_EQ(Key.GetNumber(), C.Number);
    EXPECT_EQ(std::u16string(Key.ToString().Text()), std::u16string(C.Text));
  }
}

TEST(NameKeyTest, EqualityIgnoresAsciiCaseAndKeepsTheFirstSpelling) {
  const FNameKey First(u"NameKeyTest_FirstSpelling");
  const FNameKey Upper(u"NAMEKEYTEST_FIRSTSPELLING");
  const FNameKey Narrow("namekeytest_firstspelling");
  EXPECT_EQ(First, Upper);
  EXPECT_EQ(First, Narrow);
  // Upper resolves to the spelling stored when First was made, since this text is used by no other
  // test.
  EXPECT_EQ(Plain(Upper), u"NameKeyTest_FirstSpelling");

  // Case is folded for ASCII only: the two non-ASCII letters that differ only in case still give
  // different keys.
  EXPECT_NE(FNameKey(u"NameKeyTest_\u00C4"), FNameKey(u"NameKeyTest_\u00E4"));
  EXPECT_NE(FNameKey(u"Core_1"), FNameKey(u"Core_2"));
  // "Core_1" and "core" share the plain-text index but differ in number (2 against 0), so the keys
  // are unequal.
  EXPECT_EQ(FNameKey(u"Core_1").GetIndex(), FNameKey(u"core").GetIndex());
  EXPECT_NE(FNameKey(u"Core_1"), FNameKey(u"Core"));
}

TEST(NameKeyTest, NoneNameAndLengthLimit) {
  EXPECT_TRUE(FNameKey().IsNone());
  EXPECT_TRUE(FNameKey(u"").IsNone());
  EXPECT_TRUE(FNameKey("").IsNone());
  EXPECT_TRUE(FNameKey(static_cast<const TCHAR*>(nullptr)).IsNone());
  EXPECT_EQ(FNameKey(u"").GetIndex(), 0u);
  EXPECT_FALSE(FNameKey(u"x").IsNone());

  // 1023 characters are kept as they are; 1024 and longer are replaced by the error text. Narrow
  // and wide input of the same length give the same key.
  for (int32 Length : {1023, 1024, 5000}) {
    SCOPED_TRACE(testing::Message() << Length << " characters");
    const std::u16string Wide(static_cast<size_t>(Length), u'n');
    const std::string Narrow(static_cast<size_t>(Length), 'n');
    const FNameKey WideKey(Wide.c_str());
    EXPECT_EQ(WideKey, FNameKey(Narrow.c_str()));
    EXPECT_EQ(Plain(WideKey), Length < 1024 ? Wide : u"ERROR_NAME_SIZE_EXCEEDED");
  }
}

TEST(NameKeyTest, ThreadsAgreeOnIndices) {
  constexpr int32 ThreadCount = 4;
  constexpr int32 NameCount = 200;
  std::vector<std::vector<uint32>> Indices(ThreadCount);
  std::vector<std::thread> Threads;
  for (int32 Thread = 0; Thread < ThreadCount; ++Thread) {
    Threads.emplace_back([&Indices, Thread] {
      for (int32 Name = 0; Name < NameCount; ++Name) {
        // Every thread interns the same 200 texts in the same order, racing to be first; each name
        // must get one index in all threads.
        const std::string Text = "NameKeyTestThreads" + std::to_string(Name) + "x";
        Indices[Thread].push_back(FNameKey(Text.c_str()).GetIndex());
      }
    });
  }
  for (std::thread& Thread : Threads) {
    Thread.join();
  }
  for (int32 Thread = 1; Thread < ThreadCount; ++Thread) {
    EXPECT_EQ(Indices[Thread], Indices[0]);
  }
}
