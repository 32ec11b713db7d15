/*
 * Tests FWideString, a TCHAR string stored in a TArray whose count includes the terminating zero,
 * together with the free comparison and search functions. Many cases read GetCharArray's Num and
 * Capacity to pin down allocation. Empty text allocates nothing, construction and copies are sized
 * exactly, and appends grow with slack. FromFormat is observed through the pass-observer hook,
 * which a scoped recorder installs and removes, so a test can see each buffer limit that was
 * tried. Other cases cover case-insensitive compare and search, ReplaceAll in place or by rebuild,
 * appends that read from the string itself, and CutAtZero's shrink rule.
 */
#include "strings/WideString.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "strings/TextCompare.h"
#include "strings/WideFormatInternal.h"

namespace {
// The observer lambda captures nothing, so the limits it reports are collected in this file-level
// vector.
std::vector<int32> PassLimits;

// Records the limit of every formatting pass while it lives.
struct FScopedPassRecorder {
  // The vector is cleared before the observer is installed, so each case sees only its own passes.
  // The destructor removes the observer so that later formatting records nothing.
  FScopedPassRecorder() {
    PassLimits.clear();
    SetFormatPassObserver([](int32 Limit) { PassLimits.push_back(Limit); });
  }
  ~FScopedPassRecorder() { SetFormatPassObserver(nullptr); }
};
}  // namespace

TEST(WideStringTest, ConstructionAndAppendCapacities) {
  FWideString Null(nullptr);
  FWideString Empty(u"");
  EXPECT_EQ(Null.GetCharArray().Capacity(), 0);
  EXPECT_EQ(Empty.GetCharArray().Capacity(), 0);
  // With no storage, Text() still yields a readable terminating zero.
  EXPECT_EQ(Null.Text()[0], 0);

  FWideString Text(u"hello");
  EXPECT_EQ(Text.Length(), 5);
  // Five characters plus the zero give an exact capacity of 6.
  EXPECT_EQ(Text.GetCharArray().Capacity(), 6);

  FWideString Appended;
  Appended.AppendRange(u"abc", 3);
  EXPECT_EQ(Appended.GetCharArray().Num(), 4);
  EXPECT_EQ(Appended.GetCharArray().Capacity(), 4);
  Appended += u"de";
  EXPECT_EQ(Appended, FWideString(u"abcde"));
}

// Only ASCII letters are folded, to lowercase. 'a' (0x61) sorts above '_' (0x5F), while 'A' (0x41)
// would sort below it. é (0xE9) and É (0xC9) stay different.
TEST(WideStringTest, CompareNoCase) {
  struct FCase {
    const TCHAR* A;
    const TCHAR* B;
    int Sign;
  };
  const FCase Cases[] = {
      {u"-INPUT", u"-input", 0}, {u"a", u"B", -1},   {u"A", u"_", 1},
      {u"\u00e9", u"\u00c9", 1}, {u"_x", u"Ax", -1}, {u"ab", u"a", 1},
  };
  for (const FCase& C : Cases) {
    SCOPED_TRACE(testing::Message() << "row " << (&C - Cases));
    const int32 Result = CompareNoCase(C.A, C.B);
    EXPECT_EQ((Result > 0) - (Result < 0), C.Sign);
  }
}

// Count limits the units compared. At 7, 'X' folds to 'x' (0x78), which is below 'y' (0x79). A
// Count of 0 compares nothing and gives equal. A larger Count stops at the shorter text's zero.
TEST(WideStringTest, CompareNoCaseN) {
  struct FCase {
    const TCHAR* A;
    const TCHAR* B;
    uint64 Count;
    int Sign;
  };
  const FCase Cases[] = {
      {u"-inputX", u"-INPUTy", 6, 0},
      {u"-inputX", u"-INPUTy", 7, -1},
      {u"ab", u"ab", 100, 0},
      {u"a", u"ab", 5, -1},
      {u"x", u"y", 0, 0},
      {u"\u00e9a", u"\u00c9a", 2, 1},
  };
  for (const FCase& C : Cases) {
    SCOPED_TRACE(testing::Message() << "row " << (&C - Cases));
    const int32 Result = CompareNoCaseN(C.A, C.B, C.Count);
    EXPECT_EQ((Result > 0) - (Result < 0), C.Sign);
  }
}

// The first pass has a limit of 512, and the limit doubles while the output plus its zero does not
// fit. A length of 511 fits in 512. A length of 512 needs 513, so 1024 is tried. A length of 5000
// needs 5001, so it takes 512, 1024, 2048, 4096 and 8192. The result's capacity is still exactly
// Length + 1.
TEST(WideStringTest, FromFormatDoublesHeapBufferUntilItFits) {
  struct FCase {
    int32 Length;
    std::vector<int32> Limits;
  };
  const FCase Cases[] = {
      {4, {512}},
      {511, {512}},
      {512, {512, 1024}},
      {1023, {512, 1024}},
      {1024, {512, 1024, 2048}},
      {5000, {512, 1024, 2048, 4096, 8192}},
  };
  for (const FCase& C : Cases) {
    SCOPED_TRACE(testing::Message() << "length " << C.Length);
    // The arguments around the long text show that every pass reads them all again.
    const std::u16string Middle(C.Length - 4, u'x');
    FScopedPassRecorder Recorder;
    const FWideString Result = FWideString::FromFormat(u"%d:%s:%c", 7, Middle.c_str(), u'z');
    EXPECT_EQ(PassLimits, C.Limits);
    EXPECT_EQ(Result, FWideString((u"7:" + Middle + u":z").c_str()));
    EXPECT_EQ(Result.GetCharArray().Capacity(), C.Length + 1);
  }
}

// An empty output and a refused or null format all take one pass and leave an empty string with no
// storage.
TEST(WideStringTest, FromFormatEmptyOrInvalidGivesEmptyString) {
  const TCHAR* Formats[] = {u"", u"%s", u"%k", u"%n", nullptr};
  for (const TCHAR* const& Format : Formats) {
    SCOPED_TRACE(testing::Message() << "row " << (&Format - Formats));
    FScopedPassRecorder Recorder;
    const FWideString Result = FWideString::FromFormat(Format, u"");
    EXPECT_EQ(PassLimits.size(), 1u);
    EXPECT_EQ(Result.GetCharArray().Num(), 0);
    EXPECT_EQ(Result.GetCharArray().Capacity(), 0);
  }
}

TEST(WideStringTest, CopyAndMoveCapacities) {
  FWideString Source(u"abc");
  Source.AppendRange(u"de", 2);
  // Appending to an exactly sized string grows it with slack, to 24 here; the copy check below
  // relies on that.
  ASSERT_EQ(Source.GetCharArray().Capacity(), 24);

  // A copy is sized exactly, whatever slack the source has.
  const FWideString Copy(Source);
  EXPECT_EQ(Copy, Source);
  EXPECT_EQ(Copy.GetCharArray().Capacity(), 6);
  const FWideString EmptyCopy{FWideString()};
  EXPECT_EQ(EmptyCopy.GetCharArray().Capacity(), 0);

  const TCHAR* Buffer = Source.Text();
  FWideString Moved(std::move(Source));
  // A move hands over the buffer itself, and the source is left with no storage but still a
  // readable zero.
  EXPECT_EQ(Moved.Text(), Buffer);
  EXPECT_EQ(Source.GetCharArray().GetData(), nullptr);
  EXPECT_EQ(Source.GetCharArray().Num(), 0);
  EXPECT_EQ(Source.GetCharArray().Capacity(), 0);
  EXPECT_EQ(Source.Text()[0], 0);
  EXPECT_EQ(Source.Length(), 0);

  FWideString Assigned(u"x");
  Assigned = std::move(Moved);
  EXPECT_EQ(Assigned, FWideString(u"abcde"));
  // Move assignment leaves the source without storage; the target's old buffer is not handed back
  // to it.
  EXPECT_EQ(Moved.GetCharArray().Capacity(), 0);

  FWideString Unallocated;
  Unallocated.AppendRange(u"abc", 0);
  EXPECT_EQ(Unallocated.GetCharArray().Capacity(), 0);
}

// Start -1 searches the whole text. Going backward, a match must end at or before Start: in
// "aBCabc", "bc" at 4 would end at 6, past 5, so 1 is found. A large Start is clamped. Case
// folding covers only ASCII, so É does not match é.
TEST(WideStringTest, Search) {
  constexpr ESearchCase Exact = ESearchCase::Exact;
  constexpr ESearchCase NoCase = ESearchCase::IgnoreCase;
  constexpr ESearchDirection Forward = ESearchDirection::FromStart;
  constexpr ESearchDirection Backward = ESearchDirection::FromEnd;
  struct FCase {
    const TCHAR* Text;
    const TCHAR* Pattern;
    ESearchCase Case;
    ESearchDirection Direction;
    int32 Start;
    int32 Expected;
  };
  const FCase Cases[] = {
      {u"abcabc", u"b", Exact, Forward, -1, 1},
      {u"abcabc", u"b", Exact, Forward, 2, 4},
      {u"abcabc", u"b", Exact, Backward, -1, 4},
      // The occurrence at 4 does not lie entirely before 4.
      {u"abcabc", u"b", Exact, Backward, 4, 1},
      {u"abcabc", u"B", NoCase, Forward, -1, 1},
      {u"abcabc", u"B", NoCase, Forward, 2, 4},
      {u"abcabc", u"B", NoCase, Backward, -1, 4},
      {u"abcabc", u"B", NoCase, Backward, 4, 1},
      {u"abcabc", u"B", Exact, Forward, -1, -1},
      {u"abcabc", u"B", Exact, Backward, -1, -1},
      {u"aBCabc", u"bc", NoCase, Backward, 5, 1},
      {u"abcabc", u"bc", Exact, Backward, 6, 4},
      {u"abcabc", u"bc", Exact, Backward, 99, 4},
      {u"abcabc", u"bc", Exact, Backward, 0, -1},
      // A start past the end is clamped to the last character.
      {u"abcabc", u"c", Exact, Forward, 99, 5},
      {u"abcabc", u"abcabcx", Exact, Backward, -1, -1},
      {u"abcabc", u"abcabcx", NoCase, Forward, -1, -1},
      {u"x\u00e9y", u"\u00c9", NoCase, Forward, -1, -1},
      {u"x\u00e9y", u"\u00e9Y", NoCase, Backward, -1, 1},
      {u"", u"a", Exact, Forward, -1, -1},
      {u"", u"a", NoCase, Backward, -1, -1},
      {u"abc", nullptr, Exact, Forward, -1, -1},
      {u"abc", nullptr, NoCase, Backward, -1, -1},
  };
  for (const FCase& C : Cases) {
    SCOPED_TRACE(testing::Message() << "row " << (&C - Cases));
    EXPECT_EQ(FWideString(C.Text).Search(C.Pattern, C.Case, C.Direction, C.Start), C.Expected);
  }
}

TEST(WideStringTest, SearchTextNoCase) {
  const TCHAR* Text = u"a-Input -INPUT";
  EXPECT_EQ(SearchTextNoCase(Text, u"-input"), Text + 1);
  // The match may span the space: "t -I" begins at index 6.
  EXPECT_EQ(SearchTextNoCase(Text, u"T -i"), Text + 6);
  EXPECT_EQ(SearchTextNoCase(Text, u"-inputs"), nullptr);
  // An empty pattern finds nothing, unlike strstr, which would return Text.
  EXPECT_EQ(SearchTextNoCase(Text, u""), nullptr);
  EXPECT_EQ(SearchTextNoCase(nullptr, u"a"), nullptr);
  EXPECT_EQ(SearchTextNoCase(Text, nullptr), nullptr);
}

TEST(WideStringTest, HasPrefix) {
  struct FCase {
    const TCHAR* Text;
    const TCHAR* Prefix;
    ESearchCase Case;
    bool bExpected;
  };
  const FCase Cases[] = {
      {u"-input", u"-in", ESearchCase::Exact, true},
      {u"-input", u"-IN", ESearchCase::Exact, false},
      {u"-input", u"-IN", ESearchCase::IgnoreCase, true},
      {u"-input", u"-input", ESearchCase::Exact, true},
      {u"-in", u"-input", ESearchCase::Exact, false},
      {u"-in", u"-INPUT", ESearchCase::IgnoreCase, false},
      {u"-input", u"", ESearchCase::Exact, false},
      {u"-input", nullptr, ESearchCase::IgnoreCase, false},
      {u"", u"a", ESearchCase::Exact, false},
      {nullptr, u"a", ESearchCase::IgnoreCase, false},
  };
  for (const FCase& C : Cases) {
    SCOPED_TRACE(testing::Message() << "row " << (&C - Cases));
    // An empty or null prefix never matches, and neither does a null text.
    EXPECT_EQ(FWideString(C.Text).HasPrefix(C.Prefix, C.Case), C.bExpected);
  }
}

TEST(WideStringTest, ReplaceAll) {
  struct FCase {
    const TCHAR* Text;
    const TCHAR* From;
    const TCHAR* To;
    ESearchCase Case;
    const TCHAR* Expected;
    int32 Count;
  };
  // Matches are replaced left to right without overlap, so "aaa" with "aa" gives "bba" and 1. An
  // identical replacement counts 0 when Exact, but "aBc" counts 1 because B changes. An empty or
  // null From or To changes nothing.
  const FCase Cases[] = {
      {u"a./b", u"./", u"", ESearchCase::Exact, u"ab", 1},
      {u"", u"x", u"y", ESearchCase::Exact, u"", 0},
      {u"aXbxc", u"x", u"y", ESearchCase::Exact, u"aXbyc", 1},
      {u"aXbxc", u"x", u"y", ESearchCase::IgnoreCase, u"aybyc", 2},
      {u"aaa", u"aa", u"bb", ESearchCase::Exact, u"bba", 1},
      {u"aaa", u"a", u"bb", ESearchCase::Exact, u"bbbbbb", 3},
      {u"aaaa", u"aa", u"b", ESearchCase::Exact, u"bb", 2},
      {u"abab", u"AB", u"", ESearchCase::IgnoreCase, u"", 2},
      {u"path\\to\\file", u"\\", u"/", ESearchCase::Exact, u"path/to/file", 2},
      {u"abc", u"x", u"yy", ESearchCase::Exact, u"abc", 0},
      {u"abc", u"b", u"b", ESearchCase::Exact, u"abc", 0},
      {u"aBc", u"b", u"b", ESearchCase::IgnoreCase, u"abc", 1},
      {u"abc", u"", u"x", ESearchCase::Exact, u"abc", 0},
      {u"abc", nullptr, u"x", ESearchCase::Exact, u"abc", 0},
      {u"abc", u"b", nullptr, ESearchCase::Exact, u"abc", 0},
  };
  for (const FCase& C : Cases) {
    SCOPED_TRACE(testing::Message() << "row " << (&C - Cases));
    FWideString Text(C.Text);
    const TCHAR* Buffer = Text.GetCharArray().GetData();
    const int32 Capacity = Text.GetCharArray().Capacity();
    EXPECT_EQ(Text.ReplaceAll(C.From, C.To, C.Case), C.Count);
    EXPECT_EQ(Text, FWideString(C.Expected));
    EXPECT_EQ(Text.Text()[Text.Length()], 0);
    const bool bSameLength =
        C.From != nullptr && C.To != nullptr && TextLength(C.From) == TextLength(C.To);
    // When the lengths are equal, or nothing was replaced, the work is done in place: same buffer,
    // same capacity.
    if (bSameLength || C.Count == 0) {
      EXPECT_EQ(Text.GetCharArray().GetData(), Buffer);
      EXPECT_EQ(Text.GetCharArray().Capacity(), Capacity);
    }
  }
}

TEST(WideStringTest, ReplaceAllWithTextsFromItself) {
  // The rebuild must keep its old storage until the last append reads from it.
  FWideString Text(u"abcabc");
  // From is "abc" and To is "bc", both pointing into the string's own buffer; their lengths
  // differ, so "abcabc" is rebuilt into "bcbc".
  EXPECT_EQ(Text.ReplaceAll(Text.Text() + 3, Text.Text() + 4), 2);
  EXPECT_EQ(Text, FWideString(u"bcbc"));
}

TEST(WideStringTest, AppendingItsOwnTextWhileGrowing) {
  // Exact capacity, so each append moves the characters it is reading from.
  FWideString Text(u"abc");
  Text += Text;
  EXPECT_EQ(Text, FWideString(u"abcabc"));
  // Positions 4 and 5 of "abcabc" are "bc", appended from the string's own buffer.
  Text.AppendRange(Text.Text() + 4, 2);
  EXPECT_EQ(Text, FWideString(u"abcabcbc"));
}

TEST(WideStringTest, CutAtZero) {
  struct FCase {
    int32 Length;
    int32 ZeroAt;
    int32 ExpectedNum;
    int32 ExpectedCapacity;
  };
  const FCase Cases[] = {
      {5, 2, 3, 6},
      {5, 5, 6, 6},
      {5, 0, 0, 0},
      // Too loose with more than 64 spare characters: shrinks to the new count.
      {199, 99, 100, 100},
      // 3 * 100 is not below 2 * 150: keeps its storage.
      {149, 99, 100, 150},
      // Every unit overwritten: a zero is added after them.
      {5, -1, 7, 25},
  };
  for (const FCase& C : Cases) {
    SCOPED_TRACE(testing::Message() << "row " << (&C - Cases));
    FWideString Text(std::u16string(C.Length, u'a').c_str());
    TArray<TCHAR>& Chars = Text.GetCharArray();
    // A negative ZeroAt overwrites the terminating zero at index Length with 'b', leaving no zero
    // in the array at all.
    Chars[C.ZeroAt >= 0 ? C.ZeroAt : C.Length] = C.ZeroAt >= 0 ? 0 : u'b';
    Text.CutAtZero();
    EXPECT_EQ(Chars.Num(), C.ExpectedNum);
    EXPECT_EQ(Chars.Capacity(), C.ExpectedCapacity);
    EXPECT_EQ(Text.Text()[Text.Length()], 0);
  }
  // A string without storage must stay without storage.
  FWideString Empty;
  Empty.CutAtZero();
  EXPECT_EQ(Empty.GetCharArray().Num(), 0);
}
