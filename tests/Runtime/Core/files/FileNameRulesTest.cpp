// The names the system's file systems hold, and when two names are one: Windows refuses what
// Win32 would strip or take for a device and ignores letter case; elsewhere every name is its
// bytes.
#include "files/FileNameRules.h"

#include <gtest/gtest.h>

#include "Utf8Text.h"

namespace {

// Each row gives the Windows answer; on other platforms every name is allowed and sameness means
// equal bytes.
constexpr bool bWindows = QUARNEL_PLATFORM_WINDOWS;

}  // namespace

TEST(FileNameRulesTest, IsAllowed) {
  struct FCase {
    const TCHAR* Name;
    bool bAllowedOnWindows;
  };
  // Superscript digits count as device numbers like COM1, while COM10, CONSOLE and NULL are
  // ordinary names; a device name stays reserved with any extension, even after a space as in "nul
  // .txt", but not as an extension, as in "x.con".
  const FCase Cases[] = {
      {u"report.qh", true},     {u"report.qh.", false}, {u"report.qh ", false},
      {u"out.txt. ", false},    {u".hidden", true},     {u"a b.qh", true},
      {u"con", false},          {u"NUL", false},        {u"nul.txt", false},
      {u"Nul.tar.gz", false},   {u"nul .txt", false},   {u"aux", false},
      {u"PRN.x", false},        {u"COM1", false},       {u"com0.log", false},
      {u"LPT9", false},         {u"LPT\u00b9", false},  {u"COM\u00b3.txt", false},
      {u"COM10", true},         {u"CONSOLE", true},     {u"NULL.txt", true},
      {u"con_x", true},         {u"x.con", true},       {u"a:b", false},
      {u"a*b", false},          {u"a?b", false},        {u"a|b", false},
      {u"a\"b", false},         {u"a<b>", false},       {u"tab\there", false},
      {u"\u00e9t\u00e9", true},
  };
  for (const FCase& C : Cases) {
    SCOPED_TRACE(Utf8Text(C.Name));
    EXPECT_EQ(FFileNameRules::IsAllowed(C.Name), C.bAllowedOnWindows || !bWindows);
  }
}

TEST(FileNameRulesTest, AreSame) {
  struct FCase {
    const TCHAR* A;
    const TCHAR* B;
    bool bSameOnWindows;
  };
  const FCase Cases[] = {
      {u"a.qh", u"a.qh", true},   {u"A.qh", u"a.qh", true},
      {u"Sub", u"sUB", true},     {u"\u00c9t\u00e9", u"\u00e9T\u00c9", true},
      {u"a.qh", u"a.qh ", false}, {u"a.qh", u"b.qh", false},
  };
  for (const FCase& C : Cases) {
    SCOPED_TRACE(Utf8Text(C.A) + " " + Utf8Text(C.B));
    // Off Windows, two names are the same only when their wide strings are equal.
    const bool bBytes = FWideString(C.A) == FWideString(C.B);
    const bool bSame = bWindows ? C.bSameOnWindows : bBytes;
    EXPECT_EQ(FFileNameRules::AreSame(C.A, C.B), bSame);
    // Equal names must hash equally; unequal names are not checked, since their hashes may
    // collide.
    if (bSame) {
      EXPECT_EQ(FFileNameRules::Hash(C.A), FFileNameRules::Hash(C.B));
    }
  }
}
