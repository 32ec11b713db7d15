// Runs the built Quarnel binary and compares its whole output byte for byte. A new case is one
// row of the table.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "ProcessRunner.h"
#include "TempFolder.h"

namespace {

const std::string Hyphens(99, '-');
const std::string Usage =
    "Decrypt previously downloaded Vornhold or Quillhold file/files and save it to local "
    "file/files.\n"
    "Or encrypt raw data and save it to local file in Quillhold format.\n" +
    Hyphens + "\n" +
    "Usage:\n"
    " Vornhold:\n"
    "  Quarnel -input encrypted_vh_data -output unencrypted_vh_data -key 123abcdef -user "
    "123abcdef\n"
    "  Quarnel -input folder_with_encrypted_vh_files -output folder_with_decrypted_vh_files "
    "-key 123abcdef -user 123abcdef\n"
    "\n"
    "  input - Path to file (or folder) to read encrypted data from.\n"
    "  output - Path to file (or folder) to write unencrypted data to. \n"
    "  key - Encryption key that was set by product devs. 64 hex chars.\n"
    "  user - File owner's product user id (base64 string).\n"
    "\n"
    " Quillhold:\n"
    "  Quarnel -input encrypted_qh_data -output unencrypted_qh_data -key 123abcdef -mode title \n"
    "  Quarnel -input raw_qh_data_file -output encrypted_qh_data_file -key 123abcdef -encrypt "
    "-mode title \n"
    "\n"
    "  input/output/key - same as for VH\n"
    "  mode 'title' - when set it enables quillhold mode (VH mode 'user' is set by default)\n"
    "  encrypt - when set it encrypts input file instead of decrypting it\n" +
    Hyphens + "\n";
const std::string Refusal = "VH: file encryption is not implemented (Quillhold mode only)!\n";
const std::string WrongKeySize =
    "Error: bad encryption key provided, wrong size. Must be 64 base-64 characters.\n";
const std::string NoFiles = "Files Processed: 0\n";

const std::string Key64 = "00112233445566778899aabbccddeeff00112233445566778899AABBCCDDEEFF";

struct FCase {
  const char* Name;
  std::vector<std::string> Arguments;
  std::string ExpectedOutput;
};

const FCase Cases[] = {
    {"NoArguments", {}, Usage},
    {"ShortHelp", {"-h"}, Usage},
    {"LongHelp", {"--help"}, Usage},
    {"HelpWithCompleteOptions",
     {"-input", "in", "-output", "out", "-key", Key64, "-user", "u", "--help"},
     Usage},
    {"MissingKey", {"-input", "in", "-output", "out", "-mode", "title"}, Usage},
    {"VornholdEncryptionRefused",
     {"-input", "in", "-output", "out", "-key", Key64, "-user", "u", "-encrypt"},
     Refusal + Usage},
    {"WrongKeySize",
     {"-input", "in", "-output", "out", "-key", Key64.substr(2), "-mode", "title"},
     WrongKeySize + NoFiles},
    {"ValidVornholdOptions",
     {"-input", "in", "-output", "out", "-key", Key64, "-user", "u"},
     NoFiles},
    {"ValidTitleEncryption",
     {"-INPUT", "in", "-output", "out", "-Key", Key64, "-encrypt", "-mode", "TITLE"},
     NoFiles},
    {"OptionsAsTheLauncherPassesThem",
     {"-input", "in", "-output", "out", "-key", Key64, "-mode", "title", "-BaseFromWorkingDir"},
     NoFiles},
    // Bytes that are not UTF-8 become U+FFFD, one character each: the key keeps its size.
    {"InvalidUtf8Arguments",
     {"-input", "\xff\xfe", "-output", "o\xc3", "-key", "\x80" + Key64.substr(1), "-user",
      "\xed\xa0\x80"},
     NoFiles},
};

// Names the row in test listings instead of dumping its bytes.
void PrintTo(const FCase& Case, std::ostream* Stream) { *Stream << Case.Name; }

class QuarnelCommandLineTest : public testing::TestWithParam<FCase> {};

TEST_P(QuarnelCommandLineTest, PrintsExactly) {
  const FCase& Case = GetParam();
  FTempFolder WorkingFolder;
  const FProcessResult Result = RunProcess(QUARNEL_BINARY, Case.Arguments, WorkingFolder.Path());
  ASSERT_FALSE(Result.bTimedOut);
  EXPECT_EQ(Result.ExitCode, 0);
  EXPECT_EQ(Result.StandardOutput, Case.ExpectedOutput);
  EXPECT_EQ(Result.StandardError, "");
}

INSTANTIATE_TEST_SUITE_P(Cases, QuarnelCommandLineTest, testing::ValuesIn(Cases),
                         [](const testing::TestParamInfo<FCase>& Info) { return Info.param.Name; });

}  // namespace
