// -version and --version: three lines of version text and nothing else, whatever the other
// options say.
#include <gtest/gtest.h>
#include <openssl/crypto.h>
#include <tbb/version.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "FileContents.h"
#include "ProcessRunner.h"
#include "RunQuarnel.h"
#include "StorageFileFixtures.h"
#include "TempFolder.h"

namespace {

const std::string Key64(64, 'a');

// The commit, when the build knows one, follows the project's version.
void ExpectVersionText(const std::string& Output) {
  const std::regex Expected(std::string("Quarnel ") + QUARNEL_PROJECT_VERSION +
                            "( \\([0-9a-f]{12}(-dirty)?\\))?\n");
  const size_t FirstLineEnd = Output.find('\n') + 1;
  EXPECT_TRUE(std::regex_match(Output.substr(0, FirstLineEnd), Expected)) << Output;
  // The crypto library the process loaded, and the TBB it was compiled against.
  EXPECT_EQ(Output.substr(FirstLineEnd), std::string(OpenSSL_version(OPENSSL_VERSION)) +
                                             "\nTBB " TBB_VERSION_STRING " (built with)\n");
}

}  // namespace

TEST(QuarnelVersionTest, PrintsTheVersionAndStops) {
  struct FRow {
    const char* Name;
    std::vector<std::string> Arguments;
  };
  const FRow Rows[] = {
      {"LongForm", {"--version"}},
      {"ShortForm", {"-version"}},
      {"AnyCase", {"--VerSion"}},
      // Neither the usage text, the Vornhold refusal, a run nor its count follows.
      {"WithHelp", {"-h", "-version"}},
      {"WithRefusedEncryption",
       {"-input", "in.qh", "-output", "out", "-key", Key64, "-encrypt", "--version"}},
      {"WithCompleteOptions",
       {"--version", "-input", "in.qh", "-output", "out", "-key", Key64, "-mode", "title",
        "-BaseFromWorkingDir"}},
  };
  for (const FRow& Row : Rows) {
    SCOPED_TRACE(Row.Name);
    FTempFolder WorkingFolder;
    FQuillholdFixture Fixture;
    Fixture.Key = BytesFromHex(Key64);
    Fixture.Plain = "plain";
    WriteFileText(WorkingFolder / "in.qh", MakeQuillholdFile(Fixture));

    const FProcessResult Result = RunQuarnel(Row.Arguments, WorkingFolder.Path());
    EXPECT_EQ(Result.ExitCode, 0);
    EXPECT_EQ(Result.StandardError, "");
    ExpectVersionText(Result.StandardOutput);
    EXPECT_FALSE(std::filesystem::exists(WorkingFolder / "out"));
  }
}
