// Quarnel.exe on what only Windows has: CR LF line ends, drive letters and backslashes, names
// that differ only in case, devices, read-only outputs, outputs held open by another process,
// outputs that replace their own input, and paths past 260 characters.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "../QuarnelMessages.h"
#include "../RunQuarnel.h"
#include "FileContents.h"
#include "StorageFileFixtures.h"
#include "TempFolder.h"
#include "Utf8Text.h"
#include "Windows/ScopedHandle.h"
#include "Windows/WideCall.h"
#include "files/PhysicalFileLayer.h"

namespace {

namespace fs = std::filesystem;

const std::string Key64(64, 'b');
const std::string Plain = "Plain text for Windows.\n";

std::string TitleFile() {
  FQuillholdFixture Fixture;
  Fixture.Key = BytesFromHex(Key64);
  Fixture.Plain = Plain;
  return MakeQuillholdFile(Fixture);
}

std::vector<std::string> Title(const std::string& Input, const std::string& Output) {
  return {"-input", Input, "-output", Output, "-key", Key64, "-mode", "title"};
}

std::vector<std::string> Encrypt(const std::string& Input, const std::string& Output) {
  std::vector<std::string> Arguments = Title(Input, Output);
  Arguments.push_back("-encrypt");
  return Arguments;
}

std::vector<std::string> FromWorkingFolder(std::vector<std::string> Arguments) {
  Arguments.push_back("-BaseFromWorkingDir");
  return Arguments;
}

void ExpectEncryptionOfPlain(const fs::path& Path) {
  std::string Opened;
  EXPECT_TRUE(OpenQuillholdFile(BytesFromHex(Key64), ReadFileText(Path), Opened)) << Path;
  EXPECT_EQ(Opened, Plain) << Path;
}

size_t EntryCount(const fs::path& Folder) {
  return static_cast<size_t>(
      std::distance(fs::directory_iterator(Folder), fs::directory_iterator()));
}

// A folder name long enough that three of them pass 260 characters.
const std::string LongName(100, 'n');

struct FCase {
  const char* Name;
  // Given the working folder: prepares it and returns the arguments.
  std::function<std::vector<std::string>(const fs::path& Folder)> Prepare;
  std::string Expected;
  std::function<void(const fs::path& Folder)> Check;
};

void PrintTo(const FCase& Case, std::ostream* Stream) {
  *Stream << Case.Name;
}

const FCase Cases[] = {
    {"BackslashesAndDriveLetters",
     [](const fs::path& F) {
       fs::create_directories(F / "in");
       WriteFileText(F / "in/a.qh", TitleFile());
       return Title((F / "in" / "a.qh").string(), (F / "out" / "a.txt").string());
     },
     OneFile, [](const fs::path& F) { EXPECT_EQ(ReadFileText(F / "out/a.txt"), Plain); }},
    {"RelativeBackslashPaths",
     [](const fs::path& F) {
       fs::create_directories(F / "in");
       WriteFileText(F / "in/a.qh", TitleFile());
       return FromWorkingFolder(Title("in\\a.qh", "out\\sub\\a.txt"));
     },
     OneFile, [](const fs::path& F) { EXPECT_EQ(ReadFileText(F / "out/sub/a.txt"), Plain); }},
    {"BaseDirWithBackslashes",
     [](const fs::path& F) {
       fs::create_directories(F / "base");
       WriteFileText(F / "base/a.qh", TitleFile());
       std::vector<std::string> Arguments = Title("a.qh", "a.txt");
       Arguments.push_back("-basedir=" + (F / "base").string());
       return Arguments;
     },
     OneFile, [](const fs::path& F) { EXPECT_EQ(ReadFileText(F / "base/a.txt"), Plain); }},
    {"NamesDifferingOnlyInCase",
     [](const fs::path& F) {
       WriteFileText(F / "Input.QH", TitleFile());
       WriteFileText(F / "Output.txt", "old");
       return FromWorkingFolder(Title("INPUT.qh", "output.TXT"));
     },
     OneFile,
     [](const fs::path& F) {
       EXPECT_EQ(ReadFileText(F / "Output.txt"), Plain);
       EXPECT_EQ(EntryCount(F), 2u);
     }},
    // A device is never replaced by a staged output, and nothing is left beside it.
    {"NulAsOutput",
     [](const fs::path& F) {
       WriteFileText(F / "a.qh", TitleFile());
       return FromWorkingFolder(Title("a.qh", "NUL"));
     },
     FileWriter + NoFiles, [](const fs::path& F) { EXPECT_EQ(EntryCount(F), 1u); }},
    {"ReadOnlyOutput",
     [](const fs::path& F) {
       WriteFileText(F / "a.qh", TitleFile());
       WriteFileText(F / "a.txt", "kept");
       SetFileAttributesW((F / "a.txt").c_str(), FILE_ATTRIBUTE_READONLY);
       return FromWorkingFolder(Title("a.qh", "a.txt"));
     },
     FileWriter + NoFiles,
     [](const fs::path& F) {
       EXPECT_EQ(ReadFileText(F / "a.txt"), "kept");
       SetFileAttributesW((F / "a.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
     }},
    // The replaced output's attributes stay.
    {"HiddenOutputStaysHidden",
     [](const fs::path& F) {
       WriteFileText(F / "a.qh", TitleFile());
       WriteFileText(F / "a.txt", "old");
       SetFileAttributesW((F / "a.txt").c_str(), FILE_ATTRIBUTE_HIDDEN);
       return FromWorkingFolder(Title("a.qh", "a.txt"));
     },
     OneFile,
     [](const fs::path& F) {
       EXPECT_EQ(ReadFileText(F / "a.txt"), Plain);
       EXPECT_NE(GetFileAttributesW((F / "a.txt").c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
     }},
    {"OutputPastTheLengthLimit",
     [](const fs::path& F) {
       WriteFileText(F / "a.qh", TitleFile());
       return FromWorkingFolder(
           Title("a.qh", LongName + "\\" + LongName + "\\" + LongName + "\\a.txt"));
     },
     OneFile,
     [](const fs::path& F) {
       const fs::path Output = F / LongName / LongName / LongName / "a.txt";
       ASSERT_GT(Output.native().size(), 300u);
       FPhysicalFileLayer Layer;
       EXPECT_EQ(Layer.QueryFileSize(WideText(Output.string()).Text()),
                 static_cast<int64>(Plain.size()));
       Layer.RemoveFolderTree(WideText((F / LongName).string()).Text());
     }},
    {"FolderWithBackslashes",
     [](const fs::path& F) {
       fs::create_directories(F / "in/sub");
       WriteFileText(F / "in/a.qh", TitleFile());
       WriteFileText(F / "in/sub/b.qh", TitleFile());
       return FromWorkingFolder(Title("in\\", "out\\"));
     },
     "Files Processed: 2\n",
     [](const fs::path& F) {
       EXPECT_EQ(ReadFileText(F / "out/a.qh"), Plain);
       EXPECT_EQ(ReadFileText(F / "out/sub/b.qh"), Plain);
     }},
    // In place, the output replaces the input, which Windows allows only once it is closed.
    {"InPlaceDecryption",
     [](const fs::path& F) {
       WriteFileText(F / "a.qh", TitleFile());
       return FromWorkingFolder(Title("a.qh", "a.qh"));
     },
     OneFile,
     [](const fs::path& F) {
       EXPECT_EQ(ReadFileText(F / "a.qh"), Plain);
       EXPECT_EQ(EntryCount(F), 1u);
     }},
    {"InPlaceEncryption",
     [](const fs::path& F) {
       WriteFileText(F / "a.txt", Plain);
       return FromWorkingFolder(Encrypt("a.txt", "a.txt"));
     },
     OneFile,
     [](const fs::path& F) {
       ExpectEncryptionOfPlain(F / "a.txt");
       EXPECT_EQ(EntryCount(F), 1u);
     }},
    // A folder encrypted in place, then decrypted back in place.
    {"InPlaceFolder",
     [](const fs::path& F) {
       fs::create_directories(F / "dir/sub");
       WriteFileText(F / "dir/a.txt", Plain);
       WriteFileText(F / "dir/sub/b.txt", Plain);
       return FromWorkingFolder(Encrypt("dir/", "dir/"));
     },
     "Files Processed: 2\n",
     [](const fs::path& F) {
       ExpectEncryptionOfPlain(F / "dir/a.txt");
       ExpectEncryptionOfPlain(F / "dir/sub/b.txt");
       const FProcessResult Back = RunQuarnel(FromWorkingFolder(Title("dir/", "dir/")), F);
       EXPECT_EQ(Back.StandardOutput, "Files Processed: 2\n");
       EXPECT_EQ(ReadFileText(F / "dir/a.txt"), Plain);
       EXPECT_EQ(ReadFileText(F / "dir/sub/b.txt"), Plain);
       EXPECT_EQ(EntryCount(F / "dir"), 2u);
       EXPECT_EQ(EntryCount(F / "dir/sub"), 1u);
     }},
};

class QuarnelWindowsTest : public testing::TestWithParam<FCase> {};

}  // namespace

TEST_P(QuarnelWindowsTest, PrintsExactly) {
  const FCase& Case = GetParam();
  FTempFolder WorkingFolder;
  const std::vector<std::string> Arguments = Case.Prepare(WorkingFolder.Path());
  const FProcessResult Result = RunQuarnel(Arguments, WorkingFolder.Path());
  EXPECT_EQ(Result.StandardOutput, Case.Expected);
  EXPECT_TRUE(Result.bLinesEndInCrLf);
  EXPECT_EQ(Result.StandardError, "");
  EXPECT_EQ(Result.ExitCode, 0);
  Case.Check(WorkingFolder.Path());
}

INSTANTIATE_TEST_SUITE_P(Rows, QuarnelWindowsTest, testing::ValuesIn(Cases),
                         [](const testing::TestParamInfo<FCase>& Info) { return Info.param.Name; });

TEST(QuarnelWindowsTest, UsageTextEndsItsLinesInCrLf) {
  FTempFolder WorkingFolder;
  const FProcessResult Result = RunQuarnel({}, WorkingFolder.Path());
  EXPECT_EQ(Result.StandardOutput, Usage);
  EXPECT_TRUE(Result.bLinesEndInCrLf);
  EXPECT_EQ(Result.ExitCode, 0);
}

// A holder that does not share deletion keeps the output from being replaced; what was there
// stays, and the staged file goes.
TEST(QuarnelWindowsTest, OutputHeldByAnotherProcess) {
  FTempFolder WorkingFolder;
  const fs::path& F = WorkingFolder.Path();
  WriteFileText(F / "a.qh", TitleFile());
  WriteFileText(F / "a.txt", "kept");
  const FScopedHandle Holder(CreateFileW((F / "a.txt").c_str(), GENERIC_READ,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                         FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(Holder.IsValid());
  const FProcessResult Result = RunQuarnel(FromWorkingFolder(Title("a.qh", "a.txt")), F);
  EXPECT_EQ(Result.StandardOutput, FileWriter + NoFiles);
  EXPECT_EQ(ReadFileText(F / "a.txt"), "kept");
  EXPECT_EQ(EntryCount(F), 2u);
}
