/*
 * Checks how FStorageFileTool reads its command line: which argument sets make it valid, which
 * mode and encryption flags follow, what it prints, where the key comes from, and how -jobs is
 * read. Most cases go through ParseArguments, which returns the text printed while parsing;
 * Classify sorts that text into silence, usage text, or the encryption refusal followed by usage.
 * One test calls ParseOptions directly so that it can hand in an environment key, and another
 * checks the getters and the stored command line after a parse.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "StorageFileTool.h"
#include "ToolTestSupport.h"
#include "commandline/CoreCommandLine.h"

namespace {
// The refusal printed when -encrypt comes without title mode, as the rows with -user and -encrypt
// show; Classify looks for it at the very start of the output.
const std::string Refusal = "VH: file encryption is not implemented (Quillhold mode only)!\n";

enum class EPrinted { Nothing, Usage, RefusalThenUsage };

// Sorts printed text by how it starts, either with the refusal or with the "Decrypt previously"
// opening, and in both cases only if "Usage:" follows somewhere. Any other non-empty text also
// falls to Nothing, so a Nothing row proves only that neither known shape appeared.
EPrinted Classify(const std::string& Output) {
  if (Output.empty()) {
    return EPrinted::Nothing;
  }
  const bool bUsage = Output.find("Usage:\n") != std::string::npos;
  if (Output.rfind(Refusal, 0) == 0 && bUsage) {
    return EPrinted::RefusalThenUsage;
  }
  return Output.rfind("Decrypt previously", 0) == 0 && bUsage ? EPrinted::Usage : EPrinted::Nothing;
}
}  // namespace

// The row with -mode x and -user is valid in user mode, so a mode other than "title" is not
// refused by itself; it only leaves -user required, as the row with -mode user and no -user shows.
TEST(StorageFileToolTest, ValidatesOptions) {
  struct FCase {
    std::initializer_list<const char16_t*> Arguments;
    bool bValid;
    bool bTitleMode;
    bool bEncrypt;
    EPrinted Printed;
  };
  using E = EPrinted;
  const FCase Cases[] = {
      {{}, false, false, false, E::Usage},
      {{u"-input", u"i", u"-output", u"o", u"-key", u"k", u"-user", u"u"},
       true,
       false,
       false,
       E::Nothing},
      {{u"-INPUT", u"i", u"-Output", u"o", u"-KEY", u"k", u"-User", u"u"},
       true,
       false,
       false,
       E::Nothing},
      // Each required option missing, or given an empty value, in turn.
      {{u"-output", u"o", u"-key", u"k", u"-user", u"u"}, false, false, false, E::Usage},
      {{u"-input", u"i", u"-key", u"k", u"-user", u"u"}, false, false, false, E::Usage},
      {{u"-input", u"i", u"-output", u"o", u"-user", u"u"}, false, false, false, E::Usage},
      {{u"-input", u"i", u"-output", u"o", u"-key", u"k"}, false, false, false, E::Usage},
      {{u"-input", u"", u"-output", u"o", u"-key", u"k", u"-user", u"u"},
       false,
       false,
       false,
       E::Usage},
      {{u"-input", u"i", u"-output", u"o", u"-key", u"k", u"-user", u""},
       false,
       false,
       false,
       E::Usage},
      // Title mode needs no user; only "title" (any ASCII case) selects it.
      {{u"-input", u"i", u"-output", u"o", u"-key", u"k", u"-mode", u"TITLE"},
       true,
       true,
       false,
       E::Nothing},
      {{u"-input", u"i", u"-output", u"o", u"-key", u"k", u"-mode", u"user"},
       false,
       false,
       false,
       E::Usage},
      {{u"-input", u"i", u"-output", u"o", u"-key", u"k", u"-mode", u"x", u"-user", u"u"},
       true,
       false,
       false,
       E::Nothing},
      {{u"-input", u"i", u"-output", u"o", u"-key", u"k", u"-mode", u"titles"},
       false,
       false,
       false,
       E::Usage},
      {{u"-input", u"i", u"-output", u"o", u"-key", u"k", u"-mode", u"title", u"-user", u"u"},
       true,
       true,
       false,
       E::Nothing},
      // Encryption: title mode only, counted by presence, a value ignored.
      {{u"-input", u"i", u"-output", u"o", u"-key", u"k", u"-mode", u"title", u"-encrypt"},
       true,
       true,
       true,
       E::Nothing},
      {{u"-input", u"i", u"-output", u"o", u"-key", u"k", u"-encrypt", u"no", u"-mode", u"title"},
       true,
       true,
       true,
       E::Nothing},
      {{u"-input", u"i", u"-output", u"o", u"-key", u"k", u"-user", u"u", u"-encrypt"},
       false,
       false,
       true,
       E::RefusalThenUsage},
      {{u"-encrypt"}, false, false, true, E::RefusalThenUsage},
      {{u"-input", u"i", u"-output", u"o", u"-mode", u"title", u"-encrypt"},
       false,
       true,
       true,
       E::Usage},
      // Help wins over a complete set, with or without a value.
      {{u"-input", u"i", u"-output", u"o", u"-key", u"k", u"-user", u"u", u"-h"},
       false,
       false,
       false,
       E::Usage},
      {{u"-input", u"i", u"-output", u"o", u"-key", u"k", u"-user", u"u", u"--HELP", u"me"},
       false,
       false,
       false,
       E::Usage},
      // Unknown options are ignored.
      {{u"-input", u"i", u"-output", u"o", u"-key", u"k", u"-user", u"u", u"x", u"y"},
       true,
       false,
       false,
       E::Nothing},
  };
  for (const FCase& C : Cases) {
    SCOPED_TRACE(testing::Message() << "row " << (&C - Cases));
    FStorageFileTool Tool;
    const std::string Output = ParseArguments(Tool, C.Arguments);
    // The three flags are checked on invalid rows too: the -encrypt row without -key still reports
    // title mode and encryption although the tool is not valid.
    EXPECT_EQ(Tool.IsValid(), C.bValid);
    EXPECT_EQ(Tool.IsTitleMode(), C.bTitleMode);
    EXPECT_EQ(Tool.IsEncrypt(), C.bEncrypt);
    EXPECT_EQ(Classify(Output), C.Printed) << Output;
  }
}

TEST(StorageFileToolTest, ParseFillsFieldsAndStoresEmptyCommandLine) {
  FStorageFileTool Tool;
  // -input appears twice; the later value in2 is what GetInput returns, so the first value, with
  // its space and non-ASCII character, is dropped entirely.
  ParseArguments(Tool, {u"-Key", u"abc", u"-input", u"in dir/\u00E9.bin", u"-output", u"out",
                        u"-user", u"U1", u"-input", u"in2"});
  EXPECT_EQ(Tool.GetInput(), FWideString(u"in2"));
  EXPECT_EQ(Tool.GetOutput(), FWideString(u"out"));
  EXPECT_EQ(Tool.GetKey(), FWideString(u"abc"));
  EXPECT_EQ(Tool.GetUser(), FWideString(u"U1"));
  // Parsing leaves a stored command line that counts as set but reads back empty; the ASSERT stops
  // the test before reading it if nothing was stored.
  ASSERT_TRUE(IsCommandLineSet());
  EXPECT_EQ(FWideString(ReadCommandLine()), FWideString());
}

// -key wins over -keyfile, which wins over the environment's key; any of them makes a key.
TEST(StorageFileToolTest, TakesTheKeyFromItsSources) {
  // Key and KeyFile are what the getters must return afterwards; an empty text means that source
  // was not taken.
  struct FCase {
    std::initializer_list<const char16_t*> KeyArguments;
    const char* EnvironmentKey;
    bool bValid;
    const char16_t* Key;
    const char16_t* KeyFile;
  };
  // The rows show that the environment key is used only when neither -key nor -keyfile gives one,
  // that an empty environment text counts as none, that its bytes are read as UTF-8, and that
  // -keyfile with no value or an empty one leaves the tool invalid.
  const FCase Cases[] = {
      {{u"-keyfile", u"k.txt"}, nullptr, true, u"", u"k.txt"},
      {{u"-KeyFile", u"-"}, nullptr, true, u"", u"-"},
      {{u"-key", u"K", u"-keyfile", u"k.txt"}, "E", true, u"K", u"k.txt"},
      {{}, "E", true, u"E", u""},
      {{}, "\xC3\xA9", true, u"\u00E9", u""},
      {{u"-keyfile", u"k.txt"}, "E", true, u"", u"k.txt"},
      {{u"-key", u"K"}, "E", true, u"K", u""},
      {{}, "", false, u"", u""},
      {{u"-keyfile", u""}, nullptr, false, u"", u""},
      {{u"-keyfile"}, nullptr, false, u"", u""},
  };
  for (const FCase& C : Cases) {
    SCOPED_TRACE(testing::Message() << "row " << (&C - Cases));
    std::vector<const char16_t*> Texts = {u"-input", u"i", u"-output", u"o", u"-mode", u"title"};
    Texts.insert(Texts.end(), C.KeyArguments.begin(), C.KeyArguments.end());
    TArray<FWideString> Arguments;
    for (const char16_t* Text : Texts) {
      Arguments.Add(FWideString(Text));
    }
    FStorageFileTool Tool;
    testing::internal::CaptureStdout();
    // ParseOptions is called directly so that the environment key can be passed, nullptr meaning
    // no such variable; the printed text is captured only to keep it off the test output and is
    // not checked.
    Tool.ParseOptions(BuildOptionMap(Arguments), C.EnvironmentKey);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(Tool.IsValid(), C.bValid);
    EXPECT_EQ(Tool.GetKey(), FWideString(C.Key));
    EXPECT_EQ(Tool.GetKeyFile(), FWideString(C.KeyFile));
  }
}

// A -jobs value is a count from 1 to 256; anything else refuses the run with its own line before
// the usage text, while an empty value, or none, leaves the default.
TEST(StorageFileToolTest, ReadsTheWorkerCount) {
  // Jobs 0 is the value kept when no count is given, and -1 the value a refused count leaves.
  struct FCase {
    const char* Name;
    std::initializer_list<const char16_t*> JobsArguments;
    bool bValid;
    int32 Jobs;
  };
  const FCase Cases[] = {
      {"absent", {}, true, 0},
      {"one", {u"-jobs", u"1"}, true, 1},
      {"most", {u"-JOBS", u"256"}, true, 256},
      {"leading zeros", {u"-jobs", u"007"}, true, 7},
      {"empty value", {u"-jobs", u""}, true, 0},
      {"no value", {u"-jobs"}, true, 0},
      // "-1" is an option of its own, so -jobs has no value.
      {"negative", {u"-jobs", u"-1"}, true, 0},
      {"zero", {u"-jobs", u"0"}, false, -1},
      {"one too many", {u"-jobs", u"257"}, false, -1},
      {"far too many", {u"-jobs", u"99999999999999999999"}, false, -1},
      {"sign", {u"-jobs", u"+4"}, false, -1},
      {"fraction", {u"-jobs", u"2.5"}, false, -1},
      {"trailing letter", {u"-jobs", u"4x"}, false, -1},
      {"space", {u"-jobs", u" 4"}, false, -1},
      {"full-width digit", {u"-jobs", u"\uFF14"}, false, -1},
  };
  // This local Refusal hides the file-wide one inside this test; Classify still compares against
  // the encryption refusal.
  const std::string Refusal = "Error: -jobs must be a whole number from 1 to 256.\n";
  for (const FCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    std::vector<const char16_t*> Arguments = {u"-input", u"i", u"-output", u"o",
                                              u"-key",   u"k", u"-mode",   u"title"};
    Arguments.insert(Arguments.end(), C.JobsArguments.begin(), C.JobsArguments.end());
    FStorageFileTool Tool;
    const std::string Output = ParseArguments(Tool, Arguments);
    EXPECT_EQ(Tool.IsValid(), C.bValid);
    EXPECT_EQ(Tool.GetJobs(), C.Jobs);
    if (C.bValid) {
      EXPECT_EQ(Output, "");
    } else {
      // A refused count prints its own line first; the rest, cut off after that line, must still
      // read as plain usage text.
      EXPECT_EQ(Output.rfind(Refusal, 0), 0u) << Output;
      EXPECT_EQ(Classify(Output.substr(Refusal.size())), EPrinted::Usage) << Output;
    }
  }
}
