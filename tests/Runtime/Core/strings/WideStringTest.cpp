#include "strings/WideString.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "strings/TextCompare.h"
#include "strings/WideFormatInternal.h"

namespace {
std::vector<int32> PassLimits;

// Records the limit of every formatting pass while it lives.
struct FScopedPassRecorder {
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
  EXPECT_EQ(Null.Text()[0], 0);

  FWideString Text(u"hello");
  EXPECT_EQ(Text.Length(), 5);
  EXPECT_EQ(Text.GetCharArray().Capacity(), 6);

  FWideString Appended;
  Appended.AppendRange(u"abc", 3);
  EXPECT_EQ(Appended.GetCharArray().Num(), 4);
  EXPECT_EQ(Appended.GetCharArray().Capacity(), 4);
  Appended += u"de";
  EXPECT_EQ(Appended, FWideString(u"abcde"));
}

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
