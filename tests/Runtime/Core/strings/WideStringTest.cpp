#include "strings/WideString.h"

#include <gtest/gtest.h>

#include "strings/TextCompare.h"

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
