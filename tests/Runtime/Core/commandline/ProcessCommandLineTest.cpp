#include "commandline/ProcessCommandLine.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <thread>

#include "ProcessRunner.h"
#include "TempFolder.h"
#include "commandline/CommandLineParse.h"

TEST(ProcessCommandLineTest, JoinQuotesArgumentsHoldingWhiteSpace) {
  struct FCase {
    std::initializer_list<const TCHAR*> Arguments;
    const TCHAR* Expected;
  };
  const FCase Cases[] = {
      {{}, u""},
      {{u"/bin/Quarnel"}, u"/bin/Quarnel"},
      {{u"/bin/Quarnel", u"-input", u"a.bin"}, u"/bin/Quarnel -input a.bin"},
      {{u"/my tools/Quarnel", u"-x"}, u"\"/my tools/Quarnel\" -x"},
      {{u"a", u"", u"b"}, u"a  b"},
      {{u"tab\there"}, u"\"tab\there\""},
      // Only the value is quoted, so that the key is still found.
      {{u"q", u"-basedir=/my data"}, u"q -basedir=\"/my data\""},
      {{u"a b=c"}, u"\"a b=c\""},
      {{u"x=y=z w"}, u"x=\"y=z w\""},
  };
  for (const FCase& C : Cases) {
    SCOPED_TRACE(testing::Message() << "row " << (&C - Cases));
    TArray<FWideString> Arguments;
    for (const TCHAR* Argument : C.Arguments) {
      Arguments.Add(FWideString(Argument));
    }
    EXPECT_EQ(JoinCommandLineArguments(Arguments), FWideString(C.Expected));
  }

  TArray<FWideString> Arguments;
  Arguments.Add(FWideString(u"tool"));
  Arguments.Add(FWideString(u"-basedir=/my data"));
  FWideString Folder;
  EXPECT_TRUE(ParseValue(JoinCommandLineArguments(Arguments).Text(), u"-basedir=", Folder, true));
  EXPECT_EQ(Folder, FWideString(u"/my data"));
}

// The test program's own command line: its name first, then what the test runner passed; the
// same text on every call and every thread.
TEST(ProcessCommandLineTest, OwnCommandLineIsBuiltOnce) {
  const TCHAR* FromOtherThread = nullptr;
  std::thread Other([&FromOtherThread] { FromOtherThread = GetProcessCommandLine(); });
  const TCHAR* Line = GetProcessCommandLine();
  Other.join();
  EXPECT_EQ(Line, FromOtherThread);
  EXPECT_EQ(Line, GetProcessCommandLine());
  const FWideString Text(Line);
  ASSERT_FALSE(Text.IsEmpty());
  EXPECT_NE(Text[0], u' ');
}

// Arguments as the system hands them over: bytes that are not UTF-8 come back as they were, an
// empty argument stays, and white space brings quotes.
TEST(ProcessCommandLineTest, ReadsTheSystemsArguments) {
  const std::string Probe = QUARNEL_PROCESS_COMMAND_LINE_PROBE;
  FTempFolder Folder;
  const FProcessResult Result = RunProcess(Probe,
                                           {"-basedir=/my data",
                                            "a\xff"
                                            "b",
                                            "", "\xc3\xa9t\xc3", "two words"},
                                           Folder.Path());
  ASSERT_EQ(Result.ExitCode, 0) << Result.StandardError;
  const std::string ProgramText =
      Probe.find(' ') == std::string::npos ? Probe : "\"" + Probe + "\"";
  EXPECT_EQ(Result.StandardOutput, ProgramText +
                                       " -basedir=\"/my data\" a\xff"
                                       "b  "
                                       "\xc3\xa9t\xc3 \"two words\"");
}
