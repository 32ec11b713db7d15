// The form of the staged outputs' temporary names: what they are made as is what a folder run
// takes for the leftover of an interrupted run, and nothing near it is.
#include <gtest/gtest.h>

#include "TemporaryNameSourceInternal.h"

TEST(TemporaryNameTest, MadeNamesAreKnownAndNearMissesAreNot) {
  EXPECT_EQ(MakeTemporaryName(0x0123456789abcdefull),
            FWideString(u".Quarnel-0123456789abcdef.tmp"));
  EXPECT_TRUE(IsTemporaryName(MakeTemporaryName(0)));
  EXPECT_TRUE(IsTemporaryName(MakeTemporaryName(~0ull)));
  struct FRow {
    const char* Name;
    const char16_t* Text;
  };
  const FRow NotTemporary[] = {
      {"UpperCaseDigits", u".Quarnel-0123456789ABCDEF.tmp"},
      {"FifteenDigits", u".Quarnel-0123456789abcde.tmp"},
      {"SeventeenDigits", u".Quarnel-0123456789abcdef0.tmp"},
      {"NotHex", u".Quarnel-0123456789abcdeg.tmp"},
      {"OtherSuffix", u".Quarnel-0123456789abcdef.tm"},
      {"SuffixAfter", u".Quarnel-0123456789abcdef.tmp.qh"},
      {"NoLeadingDot", u"Quarnel-0123456789abcdef.tmpx"},
      {"OtherCase", u".quarnel-0123456789abcdef.tmp"},
      {"Empty", u""},
  };
  for (const FRow& Row : NotTemporary) {
    EXPECT_FALSE(IsTemporaryName(FWideString(Row.Text))) << Row.Name;
  }
}
