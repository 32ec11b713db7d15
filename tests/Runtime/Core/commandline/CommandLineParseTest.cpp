/*
 * Tests HasSwitch and ParseValue on command-line text. HasSwitch matches a single '-' or '/' plus
 * the name as a whole token: it must start the text or follow white space, and it must end the
 * text or meet white space. Case folds for ASCII letters only. An empty name or null text finds
 * nothing. ParseValue finds the key in any case and returns the value after it; when the key is
 * missing, it returns false and leaves Value unchanged.
 */
#include "commandline/CommandLineParse.h"

#include <gtest/gtest.h>

TEST(CommandLineParseTest, HasSwitch) {
  struct FCase {
    const TCHAR* Text;
    const TCHAR* Name;
    bool bExpected;
  };
  const FCase Cases[] = {
      {u"-nothreading", u"nothreading", true},
      {u"a /NoThreading b", u"nothreading", true},
      {u"tool\t-NOTHREADING", u"nothreading", true},
      {u"a -x -nothreading", u"nothreading", true},
      {u"", u"nothreading", false},
      {u"nothreading", u"nothreading", false},
      {u"-nothreadingX", u"nothreading", false},
      {u"x-nothreading", u"nothreading", false},
      {u"--nothreading", u"nothreading", false},
      {u"-nothreading=1", u"nothreading", false},
      {u"\"-nothreading\"", u"nothreading", false},
      {u"\"a\" -nothreading", u"nothreading", true},
      {u"a -xnothreading", u"nothreading", false},
      // A refused place does not hide a later one.
      {u"-nothreadingX -nothreading", u"nothreading", true},
      // Only ASCII letters fold: U+0130 is not I.
      {u"-\u0130", u"i", false},
      {u"-BaseFromWorkingDir", u"basefromworkingdir", true},
      {u"-a", u"", false},
  };
  for (const FCase& C : Cases) {
    SCOPED_TRACE(testing::Message() << "row " << (&C - Cases));
    // A refused place does not end the search: in "-nothreadingX -nothreading", the X spoils the
    // first place but the second still matches.
    EXPECT_EQ(HasSwitch(C.Text, C.Name), C.bExpected);
  }
  EXPECT_FALSE(HasSwitch(nullptr, u"nothreading"));
}

TEST(CommandLineParseTest, ParseValue) {
  struct FCase {
    const TCHAR* Text;
    const TCHAR* Key;
    bool bStopAtSeparators;
    bool bFound;
    const TCHAR* Expected;
  };
  const FCase Cases[] = {
      {u"-basedir=C:/Data/Out -x", u"-basedir=", true, true, u"C:/Data/Out"},
      {u"-basedir=\"C:/My Data\" -x", u"-basedir=", true, true, u"C:/My Data"},
      {u"-basedir=\"C:/open", u"-basedir=", false, true, u"C:/open"},
      {u"-basedir=a,b", u"-basedir=", true, true, u"a"},
      {u"-basedir=a,b)", u"-basedir=", false, true, u"a,b)"},
      {u"-basedir=f(x)", u"-basedir=", true, true, u"f(x"},
      {u"-BASEDIR= \t spaced next", u"-basedir=", false, true, u"spaced"},
      {u"-basedir= ", u"-basedir=", false, true, u""},
      {u"a LOGFLUSHINTERVAL=5 b", u"LOGFLUSHINTERVAL=", false, true, u"5"},
      // The first place wins; no dash or white-space test is made.
      {u"-basedir=one -basedir=two", u"-basedir=", false, true, u"one"},
      {u"x=-basedir=v", u"-basedir=", false, true, u"v"},
      {u"\"-basedir=q\" -basedir=out", u"-basedir=", false, true, u"out"},
      {u"\"-basedir=q\"", u"-basedir=", false, false, u"unchanged"},
      {u"xLOGFLUSHINTERVAL=5", u"LOGFLUSHINTERVAL=", false, false, u"unchanged"},
      {u"9LOGFLUSHINTERVAL=5", u"LOGFLUSHINTERVAL=", false, false, u"unchanged"},
      {u"", u"-basedir=", false, false, u"unchanged"},
  };
  for (const FCase& C : Cases) {
    SCOPED_TRACE(testing::Message() << "row " << (&C - Cases));
    FWideString Value(u"unchanged");
    // The value skips leading spaces and tabs. A quoted value runs to its closing quote or to the
    // end of the text. An unquoted value ends at white space, and also at ',' or ')' when
    // bStopAtSeparators is set; '(' is not a stop, so "f(x)" gives "f(x".
    EXPECT_EQ(ParseValue(C.Text, C.Key, Value, C.bStopAtSeparators), C.bFound);
    EXPECT_EQ(Value, FWideString(C.Expected));
  }
}
