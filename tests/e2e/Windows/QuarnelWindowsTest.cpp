// Quarnel.exe on what only Windows has: CR LF line ends, drive letters and backslashes, names
// that differ only in case, devices, read-only outputs, outputs held open by another process,
// outputs that replace their own input, paths past 260 characters, names Windows cannot hold,
// shares, the \\?\ and \\.\ forms, and a run ended by TerminateProcess.
#include <gtest/gtest.h>

#include <algorithm>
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
#include "Windows/ExactPath.h"
#include "Windows/ScopedHandle.h"
#include "Windows/WideCall.h"
#include "Windows/WineHost.h"
#include "files/PhysicalFileLayer.h"

namespace {

namespace fs = std::filesystem;

const std::string Key64(64, 'b');
const std::string Plain = "Plain text for Windows.\n";

std::string TitleFile(const std::string& Text = Plain) {
  FQuillholdFixture Fixture;
  Fixture.Key = BytesFromHex(Key64);
  Fixture.Plain = Text;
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
const std::string LongFolders = LongName + "\\" + LongName + "\\" + LongName;

std::string NotAllowed(const std::string& Path) {
  return "Error: name not allowed on Windows: " + Path + ".\n";
}

std::string Collides(const std::string& Path) {
  return "Error: output name collides with another file: " + Path + ".\n";
}

std::string CouldNotHandle(const std::string& Path) {
  return "Error: could not handle file: " + Path + ".\n";
}

// a.qh in Folder, and the arguments that take Input (a.qh, said some way) to Output.
std::vector<std::string> FromA(const fs::path& Folder, const std::string& Input,
                               const std::string& Output) {
  WriteFileText(Folder / "a.qh", TitleFile());
  return FromWorkingFolder(Title(Input, Output));
}

// A folder "in" holding a.qh and, made exactly, Odd (a file, or a folder holding b.qh).
std::vector<std::string> BesideAnOddName(const fs::path& Folder, const std::string& Odd,
                                         bool bOddFolder) {
  fs::create_directories(Folder / "in");
  WriteFileText(Folder / "in/a.qh", TitleFile());
  const fs::path Exact = ExactPath(Folder / "in") / Odd;
  if (bOddFolder) {
    fs::create_directory(Exact);
    WriteFileText(Exact / "b.qh", TitleFile());
  } else {
    WriteFileText(Exact, TitleFile());
  }
  return FromWorkingFolder(Title("in/", "out"));
}

void ExpectOnlyA(const fs::path& Folder) {
  EXPECT_EQ(ReadFileText(Folder / "out/a.qh"), Plain);
  EXPECT_EQ(EntryCount(Folder / "out"), 1u);
}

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
    // Every path reaches the system exactly (\\?\), so a name Win32 would take for a device or
    // strip of its end is refused as an output, at any length, before anything is made.
    {"NulAsOutput", [](const fs::path& F) { return FromA(F, "a.qh", "NUL"); },
     NotAllowed("NUL") + NoFiles, [](const fs::path& F) { EXPECT_EQ(EntryCount(F), 1u); }},
    {"ConWithAnExtensionAsOutput", [](const fs::path& F) { return FromA(F, "a.qh", "con.txt"); },
     NotAllowed("con.txt") + NoFiles, [](const fs::path& F) { EXPECT_EQ(EntryCount(F), 1u); }},
    {"TrailingDotAndSpaceAsOutput", [](const fs::path& F) { return FromA(F, "a.qh", "out.txt. "); },
     NotAllowed("out.txt. ") + NoFiles, [](const fs::path& F) { EXPECT_EQ(EntryCount(F), 1u); }},
    {"NulPastTheLengthLimit",
     [](const fs::path& F) { return FromA(F, "a.qh", LongFolders + "\\NUL"); },
     NotAllowed(LongFolders + "\\NUL") + NoFiles,
     [](const fs::path& F) { EXPECT_EQ(EntryCount(F), 1u); }},
    {"TrailingDotPastTheLengthLimit",
     [](const fs::path& F) { return FromA(F, "a.qh", LongFolders + "\\out.txt."); },
     NotAllowed(LongFolders + "\\out.txt.") + NoFiles,
     [](const fs::path& F) { EXPECT_EQ(EntryCount(F), 1u); }},
    // A folder of the output path is made only with a name Windows can hold.
    {"OutputFolderWithATrailingDot",
     [](const fs::path& F) { return FromA(F, "a.qh", "new.\\a.txt"); }, FileWriter + NoFiles,
     [](const fs::path& F) { EXPECT_EQ(EntryCount(F), 1u); }},
    // Such names made elsewhere (WSL, an archive) are read exactly; only their outputs are
    // refused, each file below a refused folder on its own, and the rest of the run goes on.
    {"TrailingSpaceBesideItsName",
     [](const fs::path& F) { return BesideAnOddName(F, "a.qh ", false); },
     NotAllowed("in/a.qh ") + CouldNotHandle("in/a.qh ") + OneFile, ExpectOnlyA},
    {"TrailingDotBesideItsName",
     [](const fs::path& F) { return BesideAnOddName(F, "a.qh.", false); },
     NotAllowed("in/a.qh.") + CouldNotHandle("in/a.qh.") + OneFile, ExpectOnlyA},
    {"ConSubfolder", [](const fs::path& F) { return BesideAnOddName(F, "con", true); },
     NotAllowed("in/con/b.qh") + CouldNotHandle("in/con/b.qh") + OneFile, ExpectOnlyA},
    {"ConFolderAsInput",
     [](const fs::path& F) {
       fs::create_directory(ExactPath(F) / "con");
       WriteFileText(ExactPath(F) / "con" / "b.qh", TitleFile());
       return FromWorkingFolder(Title("con", "out"));
     },
     NotAllowed("con/b.qh") + CouldNotHandle("con/b.qh") + NoFiles,
     [](const fs::path& F) { EXPECT_FALSE(fs::exists(F / "out")); }},
    {"FileNamedConToAnAllowedName",
     [](const fs::path& F) {
       WriteFileText(ExactPath(F) / "con", TitleFile());
       return FromWorkingFolder(Title("con", "plain.txt"));
     },
     OneFile, [](const fs::path& F) { EXPECT_EQ(ReadFileText(F / "plain.txt"), Plain); }},
    // "C:x" leans on a folder Windows keeps per drive, which nothing here knows.
    {"DriveRelativeInput", [](const fs::path& F) { return FromA(F, "C:a.qh", "a.txt"); },
     "Error: drive-relative paths are not supported: C:a.qh.\n" + NoFiles,
     [](const fs::path& F) { EXPECT_EQ(EntryCount(F), 1u); }},
    {"DriveRelativeOutput", [](const fs::path& F) { return FromA(F, "a.qh", "C:a.txt"); },
     "Error: drive-relative paths are not supported: C:a.txt.\n" + NoFiles,
     [](const fs::path& F) { EXPECT_EQ(EntryCount(F), 1u); }},
    // A path given in the \\?\ or \\.\ form is the path that follows the prefix, at any length;
    // its "." and ".." are taken as in any other path.
    {"DeviceNamespaceForms",
     [](const fs::path& F) {
       WriteFileText(F / "a.qh", TitleFile());
       return Title("\\\\.\\" + (F / "sub\\..\\a.qh").string(),
                    "\\\\?\\" + (F / "out\\.\\a.txt").string());
     },
     OneFile, [](const fs::path& F) { EXPECT_EQ(ReadFileText(F / "out/a.txt"), Plain); }},
    {"DeviceNamespaceFormPastTheLengthLimit",
     [](const fs::path& F) {
       WriteFileText(F / "a.qh", TitleFile());
       return Title("\\\\?\\" + (F / "a.qh").string(),
                    "\\\\.\\" + (F / LongFolders / "a.txt").string());
     },
     OneFile,
     [](const fs::path& F) {
       FPhysicalFileLayer Layer;
       const fs::path Output = F / LongName / LongName / LongName / "a.txt";
       EXPECT_EQ(Layer.QueryFileSize(WideText(Output.string()).Text()),
                 static_cast<int64>(Plain.size()));
       Layer.RemoveFolderTree(WideText((F / LongName).string()).Text());
     }},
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
       return FromWorkingFolder(Title("a.qh", LongFolders + "\\a.txt"));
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

// Names Windows takes for one, in a folder made where letter case counts (WSL, a share, an
// archive): the first the listing gives is handled, and every later one, file or folder, is
// refused with each file below it, in the same words and order at every worker count. Only the
// host can make such a folder here: Wine's calls, like NTFS's, find the other letter case.
TEST(QuarnelWindowsTest, NamesTakenForOneCollide) {
  for (const char* Jobs : {"1", "8"}) {
    SCOPED_TRACE(std::string("-jobs ") + Jobs);
    FTempFolder WorkingFolder;
    const fs::path& F = WorkingFolder.Path();
    fs::create_directories(F / "in/Sub");
    fs::create_directories(F / "lower");
    WriteFileText(F / "in/A.qh", TitleFile("A"));
    WriteFileText(F / "in/Sub/x.qh", TitleFile("Sub"));
    WriteFileText(F / "a.qh", TitleFile("a"));
    WriteFileText(F / "lower/x.qh", TitleFile("sub"));
    if (!MoveOnHost(F / "a.qh", F / "in/a.qh") || !MoveOnHost(F / "lower", F / "in/sub")) {
      GTEST_SKIP() << "no host to make names that differ only in letter case in one folder";
    }
    std::vector<std::string> Listed;
    for (const fs::directory_entry& Entry : fs::directory_iterator(F / "in")) {
      Listed.push_back(Entry.path().filename().string());
    }
    const auto Place = [&](const std::string& Name) {
      return std::find(Listed.begin(), Listed.end(), Name) - Listed.begin();
    };
    ASSERT_EQ(Listed.size(), 4u);
    const bool bUpperFileFirst = Place("A.qh") < Place("a.qh");
    const bool bUpperFolderFirst = Place("Sub") < Place("sub");
    const std::string Refused = bUpperFileFirst ? "a.qh" : "A.qh";
    const std::string RefusedFolder = bUpperFolderFirst ? "sub" : "Sub";

    std::vector<std::string> Arguments = FromWorkingFolder(Title("in/", "out"));
    Arguments.insert(Arguments.end(), {"-jobs", Jobs});
    const FProcessResult Result = RunQuarnel(Arguments, F);
    const std::string RefusedFile = "in/" + RefusedFolder + "/x.qh";
    EXPECT_EQ(Result.StandardOutput, Collides("in/" + Refused) + CouldNotHandle("in/" + Refused) +
                                         Collides(RefusedFile) + CouldNotHandle(RefusedFile) +
                                         "Files Processed: 2\n");
    EXPECT_EQ(Result.ExitCode, 0);
    EXPECT_EQ(ReadFileText(F / "out/a.qh"), bUpperFileFirst ? "A" : "a");
    EXPECT_EQ(ReadFileText(F / "out/sub/x.qh"), bUpperFolderFirst ? "Sub" : "sub");
    EXPECT_EQ(EntryCount(F / "out"), 2u);
    EXPECT_EQ(EntryCount(F / "out/sub"), 1u);
  }
}

// A ".." never climbs above a share's root, as Win32 keeps it there: \\server\share\..\x is
// \\server\share\x, and past 260 characters a share is reached as \\?\UNC\server\share.
TEST(QuarnelWindowsTest, ShareRootIsNeverClimbed) {
  FTempFolder WorkingFolder;
  const fs::path& F = WorkingFolder.Path();
  fs::create_directories(F / "in");
  WriteFileText(F / "in/a.qh", TitleFile());
  const FWineShare Share(F, F.filename().string());
  if (!Share.IsServed()) {
    GTEST_SKIP() << "no share to serve the folder (Wine serves \\\\localhost\\<share> from a link "
                    "in its prefix)";
  }
  const std::string Root = Share.Path();
  struct FRow {
    const char* Name;
    std::string Input;
    std::string Output;
    fs::path Written;
  };
  const FRow Rows[] = {
      {"climbs", Root + "\\..\\in\\a.qh", Root + "\\..\\..\\out.txt", F / "out.txt"},
      {"past 260", Root + "\\in\\a.qh", Root + "\\" + LongFolders + "\\a.txt",
       F / LongName / LongName / LongName / "a.txt"},
  };
  FPhysicalFileLayer Layer;
  for (const FRow& Row : Rows) {
    SCOPED_TRACE(Row.Name);
    const FProcessResult Result = RunQuarnel(Title(Row.Input, Row.Output), F);
    EXPECT_EQ(Result.StandardOutput, OneFile);
    EXPECT_EQ(Layer.QueryFileSize(WideText(Row.Written.string()).Text()),
              static_cast<int64>(Plain.size()));
  }
  Layer.RemoveFolderTree(WideText((F / LongName).string()).Text());
}

// TerminateProcess in the middle of a large decryption gives the tool no chance to clean up: the
// system removes the file written under a temporary name itself, as it is marked to go when its
// last handle closes. A new output and one over an existing file alike.
TEST(QuarnelWindowsTest, KilledRunLeavesNoTemporaryFile) {
  const std::string Encrypted = TitleFile(PatternText(64u << 20));
  // The size of the file written under a temporary name; -1 while there is none.
  const auto TemporaryFileSize = [](const fs::path& Folder) {
    std::error_code Error;
    for (const fs::directory_entry& Entry : fs::directory_iterator(Folder, Error)) {
      if (Entry.path().filename().string().rfind(".Quarnel-", 0) == 0) {
        return static_cast<int64>(Entry.file_size(Error));
      }
    }
    return static_cast<int64>(-1);
  };
  for (const bool bExisting : {false, true}) {
    SCOPED_TRACE(bExisting ? "over an existing output" : "new");
    FTempFolder WorkingFolder;
    const fs::path& F = WorkingFolder.Path();
    WriteFileText(F / "in.qh", Encrypted);
    if (bExisting) {
      WriteFileText(F / "out.bin", "earlier");
    }
    bool bKilled = false;
    FProcessSettings Settings;
    Settings.WhileRunning = [&](int ProcessId) {
      const FScopedHandle Process(OpenProcess(PROCESS_TERMINATE, FALSE, ProcessId));
      while (IsRunning(ProcessId)) {
        if (TemporaryFileSize(F) >= (4 << 20)) {
          bKilled = TerminateProcess(Process.Get(), 9) != 0;
          return;
        }
      }
    };
    const FProcessResult Result =
        RunQuarnel(FromWorkingFolder(Title("in.qh", "out.bin")), F, Settings);
    ASSERT_TRUE(bKilled) << "the run ended before it was seen writing";
    EXPECT_EQ(Result.ExitCode, 9);
    EXPECT_TRUE(Eventually([&] { return TemporaryFileSize(F) < 0; }));
    EXPECT_EQ(EntryCount(F), bExisting ? 2u : 1u);
    if (bExisting) {
      EXPECT_EQ(ReadFileText(F / "out.bin"), "earlier");
    }
  }
}
