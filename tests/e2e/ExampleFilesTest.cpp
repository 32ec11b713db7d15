// The demonstration files of examples/: what is checked in is what the generator makes, and the
// README's commands decrypt them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ExampleFiles.h"
#include "FileContents.h"
#include "ProcessRunner.h"
#include "RunQuarnel.h"
#include "TempFolder.h"

namespace {
const std::filesystem::path Examples = std::filesystem::path(QUARNEL_SOURCE_DIR) / "examples";
}  // namespace

TEST(ExampleFilesTest, CheckedInFilesAreWhatTheGeneratorMakes) {
  for (const FExampleFile& Example : MakeExampleFiles()) {
    SCOPED_TRACE(Example.EncryptedName);
    EXPECT_TRUE(ReadFileText(Examples / Example.EncryptedName) == Example.Encrypted);
    EXPECT_EQ(ReadFileText(Examples / Example.PlainName), Example.Plain);
  }
}

// As the quick start runs them: from the repository's root, the input relative to it.
TEST(ExampleFilesTest, QuickStartDecryptsThem) {
  FTempFolder Output;
  for (const FExampleFile& Example : MakeExampleFiles()) {
    SCOPED_TRACE(Example.EncryptedName);
    const std::filesystem::path Decrypted = Output / Example.PlainName;
    std::vector<std::string> Arguments = {"-input",  "examples/" + Example.EncryptedName,
                                          "-output", Decrypted.string(),
                                          "-key",    ExampleKey};
    if (Example.bTitleMode) {
      Arguments.insert(Arguments.end(), {"-mode", "title"});
    } else {
      Arguments.insert(Arguments.end(), {"-user", ExampleUserId});
    }
    Arguments.push_back("-BaseFromWorkingDir");
    const FProcessResult Result = RunQuarnel(Arguments, QUARNEL_SOURCE_DIR);
    EXPECT_EQ(Result.StandardOutput, "Files Processed: 1\n");
    EXPECT_EQ(ReadFileText(Decrypted), ReadFileText(Examples / Example.PlainName));
  }
}
