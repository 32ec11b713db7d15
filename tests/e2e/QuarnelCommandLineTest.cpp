// Runs the built Quarnel binary and compares its whole output byte for byte. A new case is one
// row of the table. Rows and tests that need what only POSIX has (FIFOs, /dev, links, permission
// bits, signals, file size limits, traced holds, terminals, the launcher script) stand between
// QUARNEL_PLATFORM_POSIX lines; Windows runs the rest, and its own table beside it.
#include <gtest/gtest.h>

#include "PlatformSetup.h"
#if QUARNEL_PLATFORM_POSIX
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <ostream>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "DeepPaths.h"
#include "FileContents.h"
#include "ProcessRunner.h"
#include "QuarnelMessages.h"
#include "RunQuarnel.h"
#include "StorageFileFixtures.h"
#include "TempFolder.h"
#include "Utf16Bytes.h"

namespace {

namespace fs = std::filesystem;

const std::string Key64 = "00112233445566778899aabbccddeeff00112233445566778899AABBCCDDEEFF";

// Files rows work on, in the working folder; relative paths mean it (-BaseFromWorkingDir).
const std::string Key = BytesFromHex(Key64);
const std::string OtherKey = BytesFromHex(std::string(64, '7'));
const std::string Text = "Plain text, with a line break.\n";
const std::string EarlierOutput = "the earlier output";

std::vector<std::string> Title(const std::string& Input, const std::string& Output) {
  return {
      "-input", Input, "-output", Output, "-key", Key64, "-mode", "title", "-BaseFromWorkingDir"};
}

std::vector<std::string> User(const std::string& Input, const std::string& Output,
                              const std::string& UserId = "user-1") {
  return {
      "-input", Input, "-output", Output, "-key", Key64, "-user", UserId, "-BaseFromWorkingDir"};
}

std::vector<std::string> Encrypt(const std::string& Input, const std::string& Output) {
  return {"-input", Input,      "-output", Output,  "-key",
          Key64,    "-encrypt", "-mode",   "title", "-BaseFromWorkingDir"};
}

void Put(const fs::path& Path, const std::string& Bytes) {
  fs::create_directories(Path.parent_path());
  WriteFileText(Path, Bytes);
}

FQuillholdFixture TitleFile(const std::string& Plain) {
  FQuillholdFixture Fixture;
  Fixture.Key = Key;
  Fixture.Plain = Plain;
  return Fixture;
}

FVornholdFixture UserFile(const std::string& Plain, const std::string& UserId = "user-1") {
  FVornholdFixture Fixture;
  Fixture.Key = MixUserId(Key, UserId);
  Fixture.Plain = Plain;
  return Fixture;
}

// A file of Plain under the test key (mixed with "user-1" for Vornhold) with one field of its
// fixture set to Value.
template <typename FieldType>
std::string TitleFileWith(FieldType FQuillholdFixture::*Field, FieldType Value,
                          const std::string& Plain = Text) {
  FQuillholdFixture Fixture = TitleFile(Plain);
  Fixture.*Field = Value;
  return MakeQuillholdFile(Fixture);
}

template <typename FieldType>
std::string UserFileWith(FieldType FVornholdFixture::*Field, FieldType Value,
                         const std::string& Plain = Text) {
  FVornholdFixture Fixture = UserFile(Plain);
  Fixture.*Field = Value;
  return MakeVornholdFile(Fixture);
}

std::string Flipped(std::string Bytes, size_t Offset) {
  Bytes[Offset] = static_cast<char>(Bytes[Offset] ^ 0x01);
  return Bytes;
}

// Writes in.qh holding Plain and expected.bin holding Plain.
void PutTitlePayload(const fs::path& Folder, const std::string& Plain) {
  Put(Folder / "in.qh", MakeQuillholdFile(TitleFile(Plain)));
  Put(Folder / "expected.bin", Plain);
}

void ExpectOutput(const fs::path& Path, const std::string& Bytes) {
  ASSERT_TRUE(fs::is_regular_file(Path)) << Path;
  EXPECT_TRUE(ReadFileText(Path) == Bytes) << Path << " holds other bytes";
}

void ExpectExpectedOutput(const fs::path& Folder) {
  ExpectOutput(Folder / "out.bin", ReadFileText(Folder / "expected.bin"));
}

void ExpectNoOutput(const fs::path& Folder) {
  EXPECT_FALSE(fs::exists(Folder / "out.bin"));
}

#if QUARNEL_PLATFORM_POSIX
// Whether the running tool has an output in hand: a file it holds open that has no name yet, or
// one under a temporary name. Looked up in /proc, so it works at any depth.
bool IsWritingAnOutput(int ProcessId) {
  const fs::path Descriptors = fs::path("/proc") / std::to_string(ProcessId) / "fd";
  std::error_code Error;
  for (fs::directory_iterator It(Descriptors, Error), End; !Error && It != End;
       It.increment(Error)) {
    struct stat Status {};
    if (stat(It->path().c_str(), &Status) == 0 && S_ISREG(Status.st_mode) && Status.st_nlink == 0) {
      return true;
    }
    char Target[4096];
    const ssize_t Length = readlink(It->path().c_str(), Target, sizeof(Target) - 1);
    if (Length > 0 &&
        fs::path(std::string(Target, Length)).filename().string().rfind(".Quarnel-", 0) == 0) {
      return true;
    }
  }
  return false;
}

void MakeFifo(const fs::path& Path) {
  fs::create_directories(Path.parent_path());
  ASSERT_EQ(mkfifo(Path.c_str(), 0600), 0) << Path;
}
#endif

// The header the tool writes, and a tag that opens with the key.
void ExpectEncryptionOf(const fs::path& Path, const std::string& Plain) {
  const std::string File = ReadFileText(Path);
  EXPECT_EQ(File.size(), 42 + Plain.size());
  EXPECT_EQ(File.substr(0, 6), std::string("\x9C\x78\x01\x00\x2A\x00", 6));
  std::string Opened;
  EXPECT_TRUE(OpenQuillholdFile(Key, File, Opened));
  EXPECT_TRUE(Opened == Plain);
}

// A tree with a file at each depth, an empty folder and a folder holding only a folder.
void PutTree(const fs::path& Folder) {
  Put(Folder / "in/a.qh", MakeQuillholdFile(TitleFile("a")));
  Put(Folder / "in/sub/b.qh", MakeQuillholdFile(TitleFile("bb")));
  Put(Folder / "in/sub/deeper/c.qh", MakeQuillholdFile(TitleFile("ccc")));
  fs::create_directories(Folder / "in/empty");
  fs::create_directories(Folder / "in/outer/inner");
}

void ExpectTreeBelow(const fs::path& Root) {
  ExpectOutput(Root / "a.qh", "a");
  ExpectOutput(Root / "sub/b.qh", "bb");
  ExpectOutput(Root / "sub/deeper/c.qh", "ccc");
  EXPECT_TRUE(fs::is_directory(Root / "empty"));
  EXPECT_TRUE(fs::is_directory(Root / "outer/inner"));
}

#if QUARNEL_PLATFORM_POSIX
// in/a and in/c hold a file each; in/b, between them, holds one that nobody but root may list.
// The working folder is open to nobody, who runs the row.
void PutUnreadableFolderBetweenReadableOnes(const fs::path& Folder) {
  Put(Folder / "in/a/x.qh", MakeQuillholdFile(TitleFile("x")));
  Put(Folder / "in/b/y.qh", MakeQuillholdFile(TitleFile("y")));
  Put(Folder / "in/c/z.qh", MakeQuillholdFile(TitleFile("z")));
  fs::permissions(Folder, fs::perms::all);
  for (const char* Path : {"in", "in/a", "in/c"}) {
    fs::permissions(Folder / Path, fs::perms::owner_all | fs::perms::group_read |
                                       fs::perms::group_exec | fs::perms::others_read |
                                       fs::perms::others_exec);
  }
  for (const char* Path : {"in/a/x.qh", "in/c/z.qh"}) {
    fs::permissions(Folder / Path,
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  }
  fs::permissions(Folder / "in/b", fs::perms::none);
}
#endif

// Ten ways a Quillhold file of Plain can be broken, each with the one message its decryption
// prints. Plain must not be empty.
struct FBrokenFile {
  const char* Name;
  std::string (*Make)(const std::string& Plain);
  std::string Message;
};

const FBrokenFile BrokenTitleFiles[] = {
    {"TitleTooSmall",
     [](const std::string& P) { return MakeQuillholdFile(TitleFile(P)).substr(0, 41); }, TooSmall},
    {"TitleGivenAVornholdFile", [](const std::string& P) { return MakeVornholdFile(UserFile(P)); },
     WrongMagic},
    {"TitleHeaderSize41",
     [](const std::string& P) {
       return TitleFileWith(&FQuillholdFixture::HeaderSize, int16_t{41}, P);
     },
     WrongHeaderSize},
    {"TitleHeaderSizeOnePastTheFile",
     [](const std::string& P) {
       return TitleFileWith(&FQuillholdFixture::HeaderSize, int16_t{4000}, P).substr(0, 3999);
     },
     WrongHeaderSize},
    {"TitleVersion2",
     [](const std::string& P) {
       return TitleFileWith(&FQuillholdFixture::Version, uint16_t{2}, P);
     },
     VersionMismatch},
    {"TitleVersion0",
     [](const std::string& P) {
       return TitleFileWith(&FQuillholdFixture::Version, uint16_t{0}, P);
     },
     InputError},
    {"TitleCiphertextCutShort",
     [](const std::string& P) {
       const std::string File = MakeQuillholdFile(TitleFile(P));
       return File.substr(0, File.size() - 1);
     },
     ReadingAndDecrypting},
    {"TitlePayloadLargerThanTheCiphertext",
     [](const std::string& P) {
       return TitleFileWith(&FQuillholdFixture::PayloadSize, static_cast<int64_t>(P.size()) + 4096,
                            P);
     },
     ReadingAndDecrypting},
    {"TitleFlippedCiphertextBit",
     [](const std::string& P) {
       const std::string File = MakeQuillholdFile(TitleFile(P));
       return Flipped(File, File.size() - 1);
     },
     Authentication},
    {"TitleWrongKey",
     [](const std::string& P) { return TitleFileWith(&FQuillholdFixture::Key, OtherKey, P); },
     Authentication},
};

struct FCase {
  const char* Name;
  std::vector<std::string> Arguments;
  std::string ExpectedOutput;
  // Makes the files the row needs in the working folder before the run.
  void (*Prepare)(const fs::path& Folder) = nullptr;
  // Checks the files after the run.
  void (*Verify)(const fs::path& Folder) = nullptr;
  // The child's file-size limit in bytes: writes past it fail. Negative: none.
  int64_t FileSizeLimit = -1;
  // The child runs as the unprivileged user "nobody" (the row is skipped unless the tests run as
  // root), for what root would pass, such as a folder nobody may list.
  bool bAsNobody = false;
  int ExpectedExitCode = 0;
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
     CouldNotRead + NoFiles},
    {"ValidTitleEncryption",
     {"-INPUT", "in", "-output", "out", "-Key", Key64, "-encrypt", "-mode", "TITLE"},
     CouldNotRead + NoFiles},
    {"OptionsAsTheLauncherPassesThem",
     {"-input", "in", "-output", "out", "-key", Key64, "-mode", "title", "-BaseFromWorkingDir"},
     CouldNotRead + NoFiles},
    // Bytes that are not UTF-8 are kept, one character each: the key keeps its size.
    {"InvalidUtf8Arguments",
     {"-input", "\xff\xfe", "-output", "o\xc3", "-key", std::string("\x80").append(Key64, 1),
      "-user", "\xed\xa0\x80"},
     CouldNotRead + NoFiles},

    // Quillhold decryption.
    {"TitleEmptyPayload", Title("in.qh", "out.bin"), OneFile,
     [](const fs::path& F) { PutTitlePayload(F, ""); }, ExpectExpectedOutput},
    {"TitlePayloadOf65535Bytes", Title("in.qh", "out.bin"), OneFile,
     [](const fs::path& F) { PutTitlePayload(F, PatternText(65535)); }, ExpectExpectedOutput},
    {"TitlePayloadOf65536Bytes", Title("in.qh", "out.bin"), OneFile,
     [](const fs::path& F) { PutTitlePayload(F, PatternText(65536)); }, ExpectExpectedOutput},
    {"TitlePayloadOfAboutOneMebibyte", Title("in.qh", "out.bin"), OneFile,
     [](const fs::path& F) { PutTitlePayload(F, PatternText(1048576 + 17)); },
     ExpectExpectedOutput},
    {"TitleHeaderSize50SkipsReservedBytes", Title("in.qh", "out.bin"), OneFile,
     [](const fs::path& F) {
       Put(F / "in.qh", TitleFileWith(&FQuillholdFixture::HeaderSize, int16_t{50}));
       Put(F / "expected.bin", Text);
     },
     ExpectExpectedOutput},
    // The payload size bounds the ciphertext: bytes after it neither fail nor enter the tag.
    {"TitleTrailingBytesIgnored", Title("in.qh", "out.bin"), OneFile,
     [](const fs::path& F) {
       Put(F / "in.qh", MakeQuillholdFile(TitleFile(Text)) + "trailing");
       Put(F / "expected.bin", Text);
     },
     ExpectExpectedOutput},
    {"TitleInPlace", Title("in.qh", "in.qh"), OneFile,
     [](const fs::path& F) { Put(F / "in.qh", MakeQuillholdFile(TitleFile(Text))); },
     [](const fs::path& F) { ExpectOutput(F / "in.qh", Text); }},
    {"TitleOverExistingOutput", Title("in.qh", "out.bin"), OneFile,
     [](const fs::path& F) {
       PutTitlePayload(F, Text);
       Put(F / "out.bin", "an older and longer output file");
     },
     ExpectExpectedOutput},
    {"TitleMissingInput", Title("missing.qh", "out.bin"), CouldNotRead + NoFiles, nullptr,
     ExpectNoOutput},
    {"TitleOutputInsideAFile", Title("in.qh", "blocker/out.bin"), FileWriter + NoFiles,
     [](const fs::path& F) {
       PutTitlePayload(F, Text);
       Put(F / "blocker", "a file, not a folder");
     },
     [](const fs::path& F) { ExpectOutput(F / "blocker", "a file, not a folder"); }},
    {"TitleOutputIsAFolder", Title("in.qh", "out.bin"), FileWriter + NoFiles,
     [](const fs::path& F) {
       PutTitlePayload(F, Text);
       fs::create_directories(F / "out.bin");
     },
     [](const fs::path& F) { EXPECT_TRUE(fs::is_empty(F / "out.bin")); }},
    {"TitleFailureKeepsTheExistingOutput", Title("in.qh", "out.bin"), Authentication + NoFiles,
     [](const fs::path& F) {
       Put(F / "in.qh", Flipped(MakeQuillholdFile(TitleFile(PatternText(70000))), 60000));
       Put(F / "out.bin", "the earlier output");
     },
     [](const fs::path& F) { ExpectOutput(F / "out.bin", "the earlier output"); }},

    // Vornhold decryption.
    {"UserEmptyPayloadInA44ByteFile", User("in.vh", "out.bin"), OneFile,
     [](const fs::path& F) { Put(F / "in.vh", MakeVornholdFile(UserFile(""))); },
     [](const fs::path& F) {
       EXPECT_EQ(fs::file_size(F / "in.vh"), 44u);
       ExpectOutput(F / "out.bin", "");
     }},
    {"UserPayloadOfAboutOneMebibyte", User("in.vh", "out.bin"), OneFile,
     [](const fs::path& F) {
       Put(F / "in.vh", MakeVornholdFile(UserFile(PatternText(1000003))));
       Put(F / "expected.bin", PatternText(1000003));
     },
     ExpectExpectedOutput},
    // Only the first 12 bytes of the IV field are the nonce.
    {"UserIvFieldTailDoesNotMatter", User("in.vh", "out.bin"), OneFile,
     [](const fs::path& F) {
       Put(F / "in.vh", UserFileWith(&FVornholdFixture::IvField,
                                     std::string(12, '\x3C') + std::string("\xFF\x00\xA5\x5A", 4)));
       Put(F / "expected.bin", Text);
     },
     ExpectExpectedOutput},
    {"UserWrongUserId", User("in.vh", "out.bin", "user-2"), Authentication + NoFiles,
     [](const fs::path& F) { Put(F / "in.vh", MakeVornholdFile(UserFile(Text, "user-1"))); },
     ExpectNoOutput},
    {"UserWrongKey", User("in.vh", "out.bin"), Authentication + NoFiles,
     [](const fs::path& F) {
       Put(F / "in.vh", UserFileWith(&FVornholdFixture::Key, MixUserId(OtherKey, "user-1")));
     },
     ExpectNoOutput},
    {"UserFlippedCiphertextBit", User("in.vh", "out.bin"), Authentication + NoFiles,
     [](const fs::path& F) { Put(F / "in.vh", Flipped(MakeVornholdFile(UserFile(Text)), 44)); },
     ExpectNoOutput},
    {"UserTooSmall", User("in.vh", "out.bin"), TooSmall + NoFiles,
     [](const fs::path& F) { Put(F / "in.vh", MakeVornholdFile(UserFile("")).substr(0, 43)); },
     ExpectNoOutput},
    {"UserGivenAQuillholdFile", User("in.qh", "out.bin"), WrongMagic + NoFiles,
     [](const fs::path& F) { Put(F / "in.qh", MakeQuillholdFile(TitleFile(Text))); },
     ExpectNoOutput},
    {"UserVersion3", User("in.vh", "out.bin"), VersionMismatch + NoFiles,
     [](const fs::path& F) {
       Put(F / "in.vh", UserFileWith(&FVornholdFixture::Version, int16_t{3}));
     },
     ExpectNoOutput},
    {"UserPayloadInAHeaderOnlyFile", User("in.vh", "out.bin"), InputError + NoFiles,
     [](const fs::path& F) {
       Put(F / "in.vh", UserFileWith(&FVornholdFixture::PayloadSize, int64_t{5}, ""));
     },
     ExpectNoOutput},
    {"UserPayloadLargerThanTheCiphertext", User("in.vh", "out.bin"), ReadingAndDecrypting + NoFiles,
     [](const fs::path& F) {
       Put(F / "in.vh",
           UserFileWith(&FVornholdFixture::PayloadSize, static_cast<int64_t>(Text.size()) + 1));
     },
     ExpectNoOutput},
    {"UserMissingInput", User("missing.vh", "out.bin"), CouldNotRead + NoFiles, nullptr,
     ExpectNoOutput},

    // Quillhold encryption.
    {"EncryptEmptyFile", Encrypt("plain.bin", "out.qh"), OneFile,
     [](const fs::path& F) { Put(F / "plain.bin", ""); },
     [](const fs::path& F) { ExpectEncryptionOf(F / "out.qh", ""); }},
    {"EncryptHundredBytes", Encrypt("plain.bin", "out.qh"), OneFile,
     [](const fs::path& F) { Put(F / "plain.bin", PatternText(100)); },
     [](const fs::path& F) {
       ExpectEncryptionOf(F / "out.qh", PatternText(100));
       // The tool reads back what it wrote.
       const FProcessResult Back = RunQuarnel(Title("out.qh", "back.bin"), F);
       EXPECT_EQ(Back.StandardOutput, OneFile);
       ExpectOutput(F / "back.bin", PatternText(100));
     }},
    {"EncryptOverExistingOutput", Encrypt("plain.bin", "out.qh"), OneFile,
     [](const fs::path& F) {
       Put(F / "plain.bin", Text);
       Put(F / "out.qh", PatternText(5000));
     },
     [](const fs::path& F) { ExpectEncryptionOf(F / "out.qh", Text); }},
    {"EncryptMissingInput", Encrypt("missing.bin", "out.qh"), CouldNotRead + NoFiles, nullptr,
     [](const fs::path& F) { EXPECT_FALSE(fs::exists(F / "out.qh")); }},
    {"EncryptOutputInsideAFile", Encrypt("plain.bin", "blocker/out.qh"), FileWriter + NoFiles,
     [](const fs::path& F) {
       Put(F / "plain.bin", Text);
       Put(F / "blocker", "a file, not a folder");
     },
     nullptr},

    // Folder trees.
    {"FolderBringsItsNameWithoutTrailingSeparator", Title("in", "out"), "Files Processed: 3\n",
     PutTree, [](const fs::path& F) { ExpectTreeBelow(F / "out/in"); }},
    {"FolderWithTrailingSeparator", Title("in/", "out"), "Files Processed: 3\n", PutTree,
     [](const fs::path& F) {
       ExpectTreeBelow(F / "out");
       EXPECT_FALSE(fs::exists(F / "out/in"));
     }},
    {"FolderNamesTheFailedFile", Title("in/", "out"),
     Authentication + "Error: could not handle file: in/b.qh.\nFiles Processed: 2\n",
     [](const fs::path& F) {
       Put(F / "in/a.qh", MakeQuillholdFile(TitleFile("a")));
       Put(F / "in/b.qh", Flipped(MakeQuillholdFile(TitleFile("b")), 42));
       Put(F / "in/c.qh", MakeQuillholdFile(TitleFile("c")));
     },
     [](const fs::path& F) {
       ExpectOutput(F / "out/a.qh", "a");
       EXPECT_FALSE(fs::exists(F / "out/b.qh"));
       ExpectOutput(F / "out/c.qh", "c");
     }},
    {"FolderPrintsNonAsciiNamesInUtf8", Title("in", "out"),
     TooSmall +
         "Error: could not handle file: in/\xC4\x8D"
         "asopis \xE2\x9C\x93.qh.\n" +
         NoFiles,
     // UTF-8 on every system; a plain char name would be taken in the ANSI code page on Windows.
     [](const fs::path& F) {
       Put(F / u8"in/\xC4\x8D"
               u8"asopis \xE2\x9C\x93.qh",
           "short");
     },
     nullptr},
    // Names are bytes: a Latin-1 name, a lone 0xFF and valid UTF-8 all reach their files, and
    // their outputs and folders carry the same bytes.
    {"FolderWithNamesThatAreNotUtf8", Title("in/", "out"), "Files Processed: 4\n",
     [](const fs::path& F) {
       Put(F / "in/caf\xe9.qh", MakeQuillholdFile(TitleFile("latin-1")));
       Put(F / "in/a\xff.qh", MakeQuillholdFile(TitleFile("lone byte")));
       Put(F / "in/\xc4\x8d\xe2\x9c\x93.qh", MakeQuillholdFile(TitleFile("utf-8")));
       Put(F / "in/d\xe9j\xe0/x.qh", MakeQuillholdFile(TitleFile("below")));
     },
     [](const fs::path& F) {
       ExpectOutput(F / "out/caf\xe9.qh", "latin-1");
       ExpectOutput(F / "out/a\xff.qh", "lone byte");
       ExpectOutput(F / "out/\xc4\x8d\xe2\x9c\x93.qh", "utf-8");
       ExpectOutput(F / "out/d\xe9j\xe0/x.qh", "below");
     }},
#if QUARNEL_PLATFORM_POSIX
    // Windows names are UTF-16 text, never bytes that are not UTF-8.
    {"FolderPrintsNamesThatAreNotUtf8AsTheirBytes", Title("in", "out"),
     TooSmall + "Error: could not handle file: in/caf\xe9.qh.\n" + NoFiles,
     [](const fs::path& F) { Put(F / "in/caf\xe9.qh", "short"); }, nullptr},
    {"TitleInputAndOutputNamesThatAreNotUtf8", Title("caf\xe9.qh", "o\xff/out\xe9.bin"), OneFile,
     [](const fs::path& F) { Put(F / "caf\xe9.qh", MakeQuillholdFile(TitleFile(Text))); },
     [](const fs::path& F) { ExpectOutput(F / "o\xff/out\xe9.bin", Text); }},
    {"EncryptInputNameThatIsNotUtf8", Encrypt("\xff.bin", "out\xe9.qh"), OneFile,
     [](const fs::path& F) { Put(F / "\xff.bin", Text); },
     [](const fs::path& F) { ExpectEncryptionOf(F / "out\xe9.qh", Text); }},
#endif
    // No file is processed, even those whose folders could be made.
    {"FolderOutputCannotBeCreated", Title("in", "blocker"),
     "Error: could not create directory in output path.\n" + NoFiles,
     [](const fs::path& F) {
       PutTree(F);
       Put(F / "blocker", "a file, not a folder");
     },
     [](const fs::path& F) { ExpectOutput(F / "blocker", "a file, not a folder"); }},
    {"FolderEmpty", Title("in", "out"), NoFiles,
     [](const fs::path& F) { fs::create_directories(F / "in"); },
     [](const fs::path& F) { EXPECT_FALSE(fs::exists(F / "out")); }},
    // Two encryptions of the same bytes differ in IV, tag and ciphertext.
    {"FolderEncryption", Encrypt("in/", "out"), "Files Processed: 2\n",
     [](const fs::path& F) {
       Put(F / "in/one.txt", Text);
       Put(F / "in/sub/two.txt", Text);
     },
     [](const fs::path& F) {
       ExpectEncryptionOf(F / "out/one.txt", Text);
       ExpectEncryptionOf(F / "out/sub/two.txt", Text);
       const std::string One = ReadFileText(F / "out/one.txt");
       const std::string Two = ReadFileText(F / "out/sub/two.txt");
       EXPECT_NE(One.substr(6, 12), Two.substr(6, 12));
       EXPECT_NE(One.substr(18, 16), Two.substr(18, 16));
       EXPECT_NE(One.substr(42), Two.substr(42));
     }},
#if QUARNEL_PLATFORM_POSIX
    // Faults. Writes past the file-size limit fail part-way through the output.
    {"TitleWriteFailsPastTheFileSizeLimit", Title("in.qh", "out.bin"), WritingFile + NoFiles,
     [](const fs::path& F) {
       Put(F / "in.qh", MakeQuillholdFile(TitleFile(PatternText(1 << 20))));
       Put(F / "out.bin", EarlierOutput);
     },
     [](const fs::path& F) { ExpectOutput(F / "out.bin", EarlierOutput); }, 65536},
    {"UserWriteFailsPastTheFileSizeLimit", User("in.vh", "out.bin"), WritingFile + NoFiles,
     [](const fs::path& F) { Put(F / "in.vh", MakeVornholdFile(UserFile(PatternText(300000)))); },
     ExpectNoOutput, 100000},
    {"EncryptWriteFailsPastTheFileSizeLimit", Encrypt("plain.bin", "out.qh"),
     WritingAndEncrypting + NoFiles,
     [](const fs::path& F) {
       Put(F / "plain.bin", PatternText(1 << 20));
       Put(F / "out.qh", EarlierOutput);
     },
     [](const fs::path& F) { ExpectOutput(F / "out.qh", EarlierOutput); }, 65536},
    // An empty input writes only the header, whose failure shows once the encryption is finalised.
    {"EncryptHeaderFailsPastTheFileSizeLimit", Encrypt("plain.bin", "out.qh"), Finalizing + NoFiles,
     [](const fs::path& F) {
       Put(F / "plain.bin", "");
       Put(F / "out.qh", EarlierOutput);
     },
     [](const fs::path& F) { ExpectOutput(F / "out.qh", EarlierOutput); }, 10},
    // Neither a FIFO nor a device is a file: no wait for a writer, no endless or empty input.
    {"TitleInputIsAFifo", Title("in.qh", "out.bin"), CouldNotRead + NoFiles,
     [](const fs::path& F) { MakeFifo(F / "in.qh"); }, ExpectNoOutput},
    {"EncryptInputIsAFifo", Encrypt("in.bin", "out.bin"), CouldNotRead + NoFiles,
     [](const fs::path& F) { MakeFifo(F / "in.bin"); }, ExpectNoOutput},
    {"TitleInputIsADevice", Title("/dev/zero", "out.bin"), CouldNotRead + NoFiles, nullptr,
     ExpectNoOutput},
    {"EncryptInputIsADevice", Encrypt("/dev/zero", "out.bin"), CouldNotRead + NoFiles, nullptr,
     ExpectNoOutput},
    {"FolderHoldingAFifo", Title("in/", "out"),
     CouldNotRead + "Error: could not handle file: in/pipe.\n" + OneFile,
     [](const fs::path& F) {
       Put(F / "in/a.qh", MakeQuillholdFile(TitleFile("a")));
       MakeFifo(F / "in/pipe");
     },
     [](const fs::path& F) {
       ExpectOutput(F / "out/a.qh", "a");
       EXPECT_FALSE(fs::exists(F / "out/pipe"));
     }},
    // An output that is a FIFO (or a device) stays in place rather than being renamed over.
    {"TitleOutputIsAFifo", Title("in.qh", "out.bin"), FileWriter + NoFiles,
     [](const fs::path& F) {
       PutTitlePayload(F, Text);
       MakeFifo(F / "out.bin");
     },
     [](const fs::path& F) { EXPECT_TRUE(fs::is_fifo(F / "out.bin")); }},
    // Links back up are entered once; the walk ends.
    {"FolderWithALinkCycle", Title("in/", "out"), "Files Processed: 2\n",
     [](const fs::path& F) {
       Put(F / "in/a.qh", MakeQuillholdFile(TitleFile("a")));
       Put(F / "in/sub/b.qh", MakeQuillholdFile(TitleFile("bb")));
       fs::create_directory_symlink("..", F / "in/sub/up");
       fs::create_directory_symlink(".", F / "in/self");
     },
     [](const fs::path& F) {
       ExpectOutput(F / "out/a.qh", "a");
       ExpectOutput(F / "out/sub/b.qh", "bb");
     }},
#endif

    // Hostile names: a name inside a tree is data, never a direction. Each keeps its bytes, and
    // nothing is read or written outside the trees given.
    {"HostileVersionFolderBesideItsNameWithoutTheDot", Title("in/", "out"), "Files Processed: 2\n",
     [](const fs::path& F) {
       Put(F / "in/v1./a.qh", MakeQuillholdFile(TitleFile("in the dotted folder")));
       Put(F / "in/v1a.qh", MakeQuillholdFile(TitleFile("beside it")));
     },
     [](const fs::path& F) {
       ExpectOutput(F / "out/v1./a.qh", "in the dotted folder");
       ExpectOutput(F / "out/v1a.qh", "beside it");
     }},
    // Windows cannot hold a folder name that ends in a dot: the folder is not made there.
    {"HostileDottedOutputFolder", Title("in.qh", "w/Backup v2./notes.txt"),
     QUARNEL_PLATFORM_WINDOWS ? FileWriter + NoFiles : OneFile,
     [](const fs::path& F) { Put(F / "in.qh", MakeQuillholdFile(TitleFile(Text))); },
     [](const fs::path& F) {
       if (QUARNEL_PLATFORM_WINDOWS) {
         EXPECT_TRUE(fs::is_empty(F / "w"));
       } else {
         ExpectOutput(F / "w/Backup v2./notes.txt", Text);
       }
       EXPECT_FALSE(fs::exists(F / "w/Backup v2notes.txt"));
     }},
    // A file name holding "-basedir=" moves no base folder.
    {"HostileBaseSwitchInsideAName", Title("in_-basedir=/a.qh", "out.bin"), OneFile,
     [](const fs::path& F) { Put(F / "in_-basedir=/a.qh", MakeQuillholdFile(TitleFile(Text))); },
     [](const fs::path& F) { ExpectOutput(F / "out.bin", Text); }},
#if QUARNEL_PLATFORM_POSIX
    // '\\' is a byte of a name here: "..\\victim.txt" in in/ stays a file of in/, and its output
    // a file of out/; the file one level up is neither read nor written.
    {"HostileBackslashTraversalEncrypted", Encrypt("in/", "out"), OneFile,
     [](const fs::path& F) {
       Put(F / "in/..\\victim.txt", Text);
       Put(F / "victim.txt", EarlierOutput);
     },
     [](const fs::path& F) {
       ExpectEncryptionOf(F / "out/..\\victim.txt", Text);
       ExpectOutput(F / "victim.txt", EarlierOutput);
     }},
    {"HostileBackslashTraversalDecrypted", Title("in/", "out"), OneFile,
     [](const fs::path& F) {
       Put(F / "in/..\\..\\victim.qh", MakeQuillholdFile(TitleFile(Text)));
       Put(F / "victim.qh", EarlierOutput);
     },
     [](const fs::path& F) {
       ExpectOutput(F / "out/..\\..\\victim.qh", Text);
       ExpectOutput(F / "victim.qh", EarlierOutput);
     }},
    {"HostileBackslashInNames", Title("back\\slash", "out\\put"), OneFile,
     [](const fs::path& F) { Put(F / "back\\slash", MakeQuillholdFile(TitleFile(Text))); },
     [](const fs::path& F) { ExpectOutput(F / "out\\put", Text); }},
    {"HostileBackslashInAFolderName", Title("in", "o\\ut"), OneFile,
     [](const fs::path& F) {
       Put(F / "in/sub\\dir/back\\slash", MakeQuillholdFile(TitleFile(Text)));
     },
     [](const fs::path& F) { ExpectOutput(F / "o\\ut/in/sub\\dir/back\\slash", Text); }},
    // A folder nobody may list is named, and every other folder is handled; the folder itself is
    // still made. It is not a file, so no count changes, but the run reports a failure.
    {"HostileUnreadableFolderBetweenReadableOnes",
     {"-input", "in/", "-output", "out", "-key", Key64, "-mode", "title", "-exitstatus",
      "-BaseFromWorkingDir"},
     "Error: could not read folder: in/b.\n"
     "Files Processed: 2\n",
     PutUnreadableFolderBetweenReadableOnes,
     [](const fs::path& F) {
       ExpectOutput(F / "out/a/x.qh", "x");
       EXPECT_TRUE(fs::is_directory(F / "out/b"));
       EXPECT_TRUE(fs::is_empty(F / "out/b"));
       ExpectOutput(F / "out/c/z.qh", "z");
     },
     -1,
     true,
     1},
    {"HostileUnreadableFolderVerified",
     {"-input", "in/", "-key", Key64, "-mode", "title", "-verify", "-exitstatus",
      "-BaseFromWorkingDir"},
     "Error: could not read folder: in/b.\n"
     "Files Processed: 2\n",
     PutUnreadableFolderBetweenReadableOnes,
     [](const fs::path& F) { EXPECT_FALSE(fs::exists(F / "out")); },
     -1,
     true,
     1},
    // Names that differ only in letter case are two names here, compared byte for byte: none
    // collides.
    {"NamesDifferingInCaseAreTwoNames", Title("in/", "out"), "Files Processed: 3\n",
     [](const fs::path& F) {
       Put(F / "in/A.qh", MakeQuillholdFile(TitleFile("upper")));
       Put(F / "in/a.qh", MakeQuillholdFile(TitleFile("lower")));
       Put(F / "in/Sub/a.qh", MakeQuillholdFile(TitleFile("folder")));
       fs::create_directories(F / "in/sub");
     },
     [](const fs::path& F) {
       ExpectOutput(F / "out/A.qh", "upper");
       ExpectOutput(F / "out/a.qh", "lower");
       ExpectOutput(F / "out/Sub/a.qh", "folder");
       EXPECT_TRUE(fs::is_empty(F / "out/sub"));
     }},
    // Hostile links: a folder below the output folder that is a link is never written through,
    // and a link below the input folder is followed only where it stays inside.
    {"HostileLinkPlantedInTheOutputTree", Title("in", "out"),
     "Error: output folder is a link: out/in/sub.\n"
     "Error: could not create directory in output path.\n" +
         NoFiles,
     [](const fs::path& F) {
       Put(F / "in/sub/a.qh", MakeQuillholdFile(TitleFile("a")));
       fs::create_directories(F / "out/in");
       fs::create_directories(F / "elsewhere");
       fs::create_directory_symlink("../../elsewhere", F / "out/in/sub");
     },
     [](const fs::path& F) {
       EXPECT_TRUE(fs::is_symlink(F / "out/in/sub"));
       EXPECT_TRUE(fs::is_empty(F / "elsewhere"));
     }},
    // The output folder itself, and what lies above it, is the user's to choose.
    {"HostileLinkAsTheOutputFolderIsFollowed", Title("in/", "out"), OneFile,
     [](const fs::path& F) {
       Put(F / "in/sub/a.qh", MakeQuillholdFile(TitleFile("a")));
       fs::create_directories(F / "real");
       fs::create_directory_symlink("real", F / "out");
     },
     [](const fs::path& F) { ExpectOutput(F / "real/sub/a.qh", "a"); }},
    {"HostileInputFolderLinkLeadingOut", Title("in/", "out"),
     "Error: link leads outside the folder: in/elsewhere.\n"
     "Error: could not handle file: in/elsewhere.\n"
     "Files Processed: 1\n",
     [](const fs::path& F) {
       Put(F / "in/a.qh", MakeQuillholdFile(TitleFile("a")));
       Put(F / "private/secret.qh", MakeQuillholdFile(TitleFile("secret")));
       fs::create_directory_symlink("../private", F / "in/elsewhere");
     },
     [](const fs::path& F) {
       ExpectOutput(F / "out/a.qh", "a");
       EXPECT_FALSE(fs::exists(F / "out/elsewhere"));
     }},
    {"HostileInputFileLinkLeadingOut", Encrypt("in", "out"),
     "Error: link leads outside the folder: in/passwd.\n"
     "Error: could not handle file: in/passwd.\n" +
         NoFiles,
     [](const fs::path& F) {
       Put(F / "private.txt", Text);
       fs::create_directories(F / "in");
       fs::create_symlink(fs::absolute(F / "private.txt"), F / "in/passwd");
     },
     [](const fs::path& F) { EXPECT_FALSE(fs::exists(F / "out/in/passwd")); }},
    // A relative link and an absolute one that stay inside are followed; each folder is handled
    // once, under whichever of its names the walk meets first.
    {"HostileInputLinksStayingInside", Title("in/", "out"), "Files Processed: 3\n",
     [](const fs::path& F) {
       Put(F / "in/real/a.qh", MakeQuillholdFile(TitleFile("a")));
       Put(F / "in/b.qh", MakeQuillholdFile(TitleFile("b")));
       fs::create_directory_symlink("real", F / "in/relative");
       fs::create_symlink(fs::absolute(F / "in/b.qh"), F / "in/absolute.qh");
     },
     [](const fs::path& F) {
       EXPECT_NE(fs::exists(F / "out/real/a.qh"), fs::exists(F / "out/relative/a.qh"));
       ExpectOutput(F / "out/b.qh", "b");
       ExpectOutput(F / "out/absolute.qh", "b");
       EXPECT_FALSE(fs::is_symlink(F / "out/absolute.qh"));
     }},
#endif
    // The outputs written inside the input are never taken for inputs.
    {"FolderOutputInsideTheInput", Title("in/", "in/out"), "Files Processed: 3\n", PutTree,
     [](const fs::path& F) {
       ExpectTreeBelow(F / "in/out");
       EXPECT_FALSE(fs::exists(F / "in/out/out"));
     }},
};

// Names the row in test listings instead of dumping its bytes.
void PrintTo(const FCase& Case, std::ostream* Stream) {
  *Stream << Case.Name;
}

class QuarnelCommandLineTest : public testing::TestWithParam<FCase> {};

// The names from a folder to an entry below it, as a relative path with '/' between them.
std::string JoinNames(const std::vector<std::string>& Names) {
  std::string Path;
  for (const std::string& Name : Names) {
    Path += (Path.empty() ? "" : "/") + Name;
  }
  return Path;
}

// Temporary output files start with ".Quarnel-"; none may outlive a run, at any depth.
void ExpectNoTemporaryFiles(const fs::path& Folder) {
  const std::optional<std::vector<FDeepEntry>> Entries = ListDeepTree(Folder);
  ASSERT_TRUE(Entries.has_value()) << "could not list " << Folder;
  for (const FDeepEntry& Entry : *Entries) {
    EXPECT_NE(Entry.Names.back().rfind(".Quarnel-", 0), 0u) << JoinNames(Entry.Names);
  }
}

TEST_P(QuarnelCommandLineTest, PrintsExactly) {
  const FCase& Case = GetParam();
  FTempFolder WorkingFolder;
  if (Case.Prepare != nullptr) {
    Case.Prepare(WorkingFolder.Path());
  }
  FProcessSettings Settings;
  Settings.FileSizeLimit = Case.FileSizeLimit;
  if (Case.bAsNobody) {
#if QUARNEL_PLATFORM_POSIX
    if (geteuid() != 0) {
      GTEST_SKIP() << "only root may run the tool as another user";
    }
    Settings.UserId = 65534;
    Settings.GroupId = 65534;
#endif
  }
  const FProcessResult Result = RunQuarnel(Case.Arguments, WorkingFolder.Path(), Settings);
  ASSERT_FALSE(Result.bTimedOut);
  EXPECT_EQ(Result.ExitCode, Case.ExpectedExitCode);
  EXPECT_EQ(Result.StandardOutput, Case.ExpectedOutput);
  EXPECT_EQ(Result.StandardError, "");
  if (Case.Verify != nullptr) {
    Case.Verify(WorkingFolder.Path());
  }
  ExpectNoTemporaryFiles(WorkingFolder.Path());
}

INSTANTIATE_TEST_SUITE_P(Cases, QuarnelCommandLineTest, testing::ValuesIn(Cases),
                         [](const testing::TestParamInfo<FCase>& Info) { return Info.param.Name; });

// Names the kind in test listings instead of dumping its bytes.
void PrintTo(const FBrokenFile& Kind, std::ostream* Stream) {
  *Stream << Kind.Name;
}

class QuarnelBrokenFileTest : public testing::TestWithParam<FBrokenFile> {};

// Enough payload that the async reader's thread reads part of it.
TEST_P(QuarnelBrokenFileTest, PrintsItsMessageAndWritesNothing) {
  const FBrokenFile& Kind = GetParam();
  FTempFolder WorkingFolder;
  Put(WorkingFolder / "in.qh", Kind.Make(PatternText(100000)));
  const FProcessResult Result = RunQuarnel(Title("in.qh", "out.bin"), WorkingFolder.Path());
  ASSERT_FALSE(Result.bTimedOut);
  EXPECT_EQ(Result.ExitCode, 0);
  EXPECT_EQ(Result.StandardOutput, Kind.Message + NoFiles);
  EXPECT_EQ(Result.StandardError, "");
  ExpectNoOutput(WorkingFolder.Path());
  ExpectNoTemporaryFiles(WorkingFolder.Path());
}

INSTANTIATE_TEST_SUITE_P(Kinds, QuarnelBrokenFileTest, testing::ValuesIn(BrokenTitleFiles),
                         [](const testing::TestParamInfo<FBrokenFile>& Info) {
                           return Info.param.Name;
                         });

#if QUARNEL_PLATFORM_POSIX
// The input shrinks to nothing while it is read: right after the tool's first read of it, which
// holds the header of a file to decrypt, or the first block of one to encrypt.
TEST(QuarnelFaultTest, InputShrinkingWhileRead) {
  struct FRow {
    const char* Name;
    std::vector<std::string> Arguments;
    std::string Input;
    std::string ExpectedOutput;
  };
  const FRow Rows[] = {
      {"Title", Title("in", "out.bin"), MakeQuillholdFile(TitleFile(PatternText(1 << 20))),
       ReadingAndDecrypting + NoFiles},
      {"User", User("in", "out.bin"), MakeVornholdFile(UserFile(PatternText(1 << 20))),
       ReadingAndDecrypting + NoFiles},
      {"Encrypt", Encrypt("in", "out.bin"), PatternText(1 << 20), ReadingFile + NoFiles},
  };
  for (const FRow& Row : Rows) {
    SCOPED_TRACE(Row.Name);
    FTempFolder WorkingFolder;
    const fs::path Input = WorkingFolder / "in";
    Put(Input, Row.Input);
    bool bShrunk = false;
    FProcessSettings Settings;
    Settings.HoldAfterFirstReadOf = Input;
    Settings.AfterFirstRead = [&](int) {
      fs::resize_file(Input, 0);
      bShrunk = true;
    };
    const FProcessResult Result = RunQuarnel(Row.Arguments, WorkingFolder.Path(), Settings);
    ASSERT_FALSE(Result.bTimedOut);
    ASSERT_TRUE(bShrunk) << "the tool never read its input";
    EXPECT_EQ(Result.ExitCode, 0);
    EXPECT_EQ(Result.StandardOutput, Row.ExpectedOutput);
    EXPECT_EQ(Result.StandardError, "");
    ExpectNoOutput(WorkingFolder.Path());
    ExpectNoTemporaryFiles(WorkingFolder.Path());
  }
}
#endif

#if QUARNEL_PLATFORM_POSIX
// A tree 30 folders of 200-byte names deep, far past the 4,096 bytes a whole path may hold, is
// handled whole; and a run stopped by SIGTERM while writing at its bottom leaves no temporary
// file there, over outputs that stay as they were.
TEST(QuarnelDeepTreeTest, HandledWholeAndInterruptedCleanly) {
  std::vector<std::string> Chain;
  for (int Level = 0; Level < 30; ++Level) {
    Chain.push_back(std::string(198, static_cast<char>('a' + Level % 26)) +
                    std::to_string(10 + Level));
  }
  const auto At = [&](const char* Top, int Depth, const char* Name) {
    std::vector<std::string> Names{Top};
    Names.insert(Names.end(), Chain.begin(), Chain.begin() + Depth);
    Names.push_back(Name);
    return Names;
  };
  // Enough at the bottom that the run is still writing it when the signal comes.
  const std::string Bottom = PatternText(64u << 20);
  FTempFolder WorkingFolder;
  for (int Depth = 0; Depth <= 30; ++Depth) {
    std::vector<std::string> Folder = At("in", Depth, "");
    Folder.pop_back();
    ASSERT_TRUE(CreateDeepFolders(WorkingFolder.Path(), Folder));
    const std::string Plain = Depth == 30 ? Bottom : "level " + std::to_string(Depth);
    ASSERT_TRUE(WriteDeepFile(WorkingFolder.Path(), At("in", Depth, "f.qh"),
                              MakeQuillholdFile(TitleFile(Plain))));
  }

  FProcessResult Result = RunQuarnel(Title("in/", "out"), WorkingFolder.Path());
  ASSERT_FALSE(Result.bTimedOut);
  EXPECT_EQ(Result.StandardOutput, "Files Processed: 31\n");
  for (int Depth = 0; Depth <= 30; ++Depth) {
    const std::optional<std::string> Output =
        ReadDeepFile(WorkingFolder.Path(), At("out", Depth, "f.qh"));
    ASSERT_TRUE(Output.has_value()) << Depth;
    EXPECT_TRUE(*Output == (Depth == 30 ? Bottom : "level " + std::to_string(Depth))) << Depth;
  }

  // Again over those outputs, stopped while the bottom's file, the only large one and the last
  // of the walk, is being written: once every output above it is done.
  bool bSent = false;
  FProcessSettings Settings;
  Settings.WhileRunning = [&](int ProcessId) {
    const std::optional<std::string> Above("level 29");
    while (IsRunning(ProcessId)) {
      if (IsWritingAnOutput(ProcessId) &&
          ReadDeepFile(WorkingFolder.Path(), At("out", 29, "f.qh")) == Above) {
        bSent = kill(ProcessId, SIGTERM) == 0;
        return;
      }
      usleep(1000);
    }
  };
  Result = RunQuarnel(Title("in/", "out"), WorkingFolder.Path(), Settings);
  ASSERT_FALSE(Result.bTimedOut);
  ASSERT_TRUE(bSent) << "the run ended before its deepest temporary file was seen";
  EXPECT_EQ(Result.Signal, SIGTERM);
  ExpectNoTemporaryFiles(WorkingFolder.Path());
  const std::optional<std::string> Kept = ReadDeepFile(WorkingFolder.Path(), At("out", 30, "f.qh"));
  EXPECT_TRUE(Kept == Bottom);
}
#endif

#if QUARNEL_PLATFORM_POSIX
// A link swapped in for an output folder during the run changes nothing: the files go through
// the folder the run made, wherever it has been moved, and never into the link's target.
TEST(QuarnelHostileLinkTest, OutputFolderSwappedForALinkDuringTheRun) {
  FTempFolder WorkingFolder;
  const fs::path Input = WorkingFolder / "in/sub/a.qh";
  Put(Input, MakeQuillholdFile(TitleFile(PatternText(100000))));
  fs::create_directories(WorkingFolder / "elsewhere");
  bool bSwapped = false;
  FProcessSettings Settings;
  Settings.HoldAfterFirstReadOf = Input;
  Settings.AfterFirstRead = [&](int) {
    fs::rename(WorkingFolder / "out/sub", WorkingFolder / "out/moved");
    fs::create_directory_symlink("../elsewhere", WorkingFolder / "out/sub");
    bSwapped = true;
  };
  const FProcessResult Result = RunQuarnel(Title("in/", "out"), WorkingFolder.Path(), Settings);
  ASSERT_FALSE(Result.bTimedOut);
  ASSERT_TRUE(bSwapped) << "the tool never read its input";
  EXPECT_EQ(Result.StandardOutput, OneFile);
  ExpectOutput(WorkingFolder / "out/moved/a.qh", PatternText(100000));
  EXPECT_TRUE(fs::is_empty(WorkingFolder / "elsewhere"));
  ExpectNoTemporaryFiles(WorkingFolder.Path());
}
#endif

#if QUARNEL_PLATFORM_POSIX
// A replaced output keeps who may use it, but never a set-id or sticky bit; a new one gets what
// the creation mask allows. Root may also keep the owner and group.
TEST(QuarnelOutputAccessTest, PermissionsKeptOrAsCreated) {
  struct FRow {
    const char* Name;
    int Umask;
    int OldMode;  // -1: no output before the run
    bool bOtherOwner;
    bool bEncrypt;
    mode_t Expected;
  };
  const FRow Rows[] = {
      {"0600 kept", 022, 0600, false, false, 0600},
      {"0640 kept", 077, 0640, false, false, 0640},
      {"0640 kept when encrypting", 077, 0640, false, true, 0640},
      {"new under umask 077", 077, -1, false, false, 0600},
      {"new under umask 022", 022, -1, false, false, 0644},
      {"owner and group kept, set-group-id dropped", 022, 02750, true, false, 0750},
      {"set-user-id, set-group-id and sticky dropped", 022, 07755, false, false, 0755},
      {"set-user-id dropped when encrypting", 022, 04700, false, true, 0700},
  };
  for (const FRow& Row : Rows) {
    SCOPED_TRACE(Row.Name);
    if (Row.bOtherOwner && geteuid() != 0) {
      std::cout << "skipped \"" << Row.Name << "\": only root may give a file to another user\n";
      continue;
    }
    FTempFolder WorkingFolder;
    Put(WorkingFolder / "in", Row.bEncrypt ? Text : MakeQuillholdFile(TitleFile(Text)));
    const fs::path Output = WorkingFolder / "out.bin";
    if (Row.OldMode >= 0) {
      Put(Output, EarlierOutput);
      ASSERT_EQ(chmod(Output.c_str(), static_cast<mode_t>(Row.OldMode)), 0);
      if (Row.bOtherOwner) {
        ASSERT_EQ(chown(Output.c_str(), 4321, 8765), 0);
        ASSERT_EQ(chmod(Output.c_str(), static_cast<mode_t>(Row.OldMode)), 0);
      }
    }
    FProcessSettings Settings;
    Settings.Umask = Row.Umask;
    const FProcessResult Result =
        RunQuarnel(Row.bEncrypt ? Encrypt("in", "out.bin") : Title("in", "out.bin"),
                   WorkingFolder.Path(), Settings);
    EXPECT_EQ(Result.StandardOutput, OneFile);
    struct stat Status {};
    ASSERT_EQ(stat(Output.c_str(), &Status), 0);
    EXPECT_EQ(Status.st_mode & 07777, Row.Expected);
    if (Row.bOtherOwner) {
      EXPECT_EQ(Status.st_uid, 4321u);
      EXPECT_EQ(Status.st_gid, 8765u);
    }
    if (!Row.bEncrypt) {
      ExpectOutput(Output, Text);
    }
  }
}
#endif

#if QUARNEL_PLATFORM_POSIX
// An output path that is a link is replaced by a new file: the file it pointed to, set-user-id
// and owned by another user here, lends nothing and is neither read nor written.
TEST(QuarnelOutputAccessTest, LinkedOutputBecomesANewFile) {
  FTempFolder WorkingFolder;
  Put(WorkingFolder / "in", MakeQuillholdFile(TitleFile(Text)));
  const fs::path Target = WorkingFolder / "target.bin";
  Put(Target, EarlierOutput);
  if (geteuid() == 0) {
    ASSERT_EQ(chown(Target.c_str(), 4321, 8765), 0);
  }
  ASSERT_EQ(chmod(Target.c_str(), 04755), 0);
  fs::create_symlink("target.bin", WorkingFolder / "out.bin");
  FProcessSettings Settings;
  Settings.Umask = 022;
  const FProcessResult Result = RunQuarnel(Title("in", "out.bin"), WorkingFolder.Path(), Settings);
  EXPECT_EQ(Result.StandardOutput, OneFile);
  EXPECT_FALSE(fs::is_symlink(WorkingFolder / "out.bin"));
  struct stat Status {};
  ASSERT_EQ(stat((WorkingFolder / "out.bin").c_str(), &Status), 0);
  EXPECT_EQ(Status.st_mode & 07777, 0644u);
  EXPECT_EQ(Status.st_uid, geteuid());
  EXPECT_EQ(Status.st_gid, getegid());
  ExpectOutput(WorkingFolder / "out.bin", Text);
  ExpectOutput(Target, EarlierOutput);
  ASSERT_EQ(stat(Target.c_str(), &Status), 0);
  EXPECT_EQ(Status.st_mode & 07777, 04755u);
}
#endif

// Each row runs twice: plainly, which always exits 0, and with -exitstatus, which exits with the
// row's status. Standard output is the same both times.
TEST(QuarnelExitStatusTest, StatusOnlyWhenAskedOutputUnchanged) {
  struct FRow {
    const char* Name;
    std::vector<std::string> Arguments;
    int ExpectedStatus;
    void (*Prepare)(const fs::path& Folder);
  };
  const auto NoFiles = [](const fs::path&) {};
  const auto GoodAndBrokenFolder = [](const fs::path& F) {
    Put(F / "in/a.qh", MakeQuillholdFile(TitleFile("a")));
    Put(F / "in/b.qh", Flipped(MakeQuillholdFile(TitleFile("b")), 42));
  };
  const FRow Rows[] = {
      {"FileDecrypted", Title("in.qh", "out.bin"), 0,
       [](const fs::path& F) { PutTitlePayload(F, Text); }},
      {"EveryFileOfAFolder", Title("in/", "out"), 0,
       [](const fs::path& F) { Put(F / "in/a.qh", MakeQuillholdFile(TitleFile("a"))); }},
      {"EmptyFolder", Title("in/", "out"), 0,
       [](const fs::path& F) { fs::create_directories(F / "in"); }},
      {"FileFailed", Title("in.qh", "out.bin"), 1,
       [](const fs::path& F) { Put(F / "in.qh", "short"); }},
      {"MissingInput", Title("missing.qh", "out.bin"), 1, NoFiles},
      {"OneFileOfAFolderFailed", Title("in/", "out"), 1, GoodAndBrokenFolder},
      {"OutputFolderNotMade", Title("in/", "blocker"), 1,
       [](const fs::path& F) {
         Put(F / "in/sub/a.qh", MakeQuillholdFile(TitleFile("a")));
         Put(F / "blocker", "a file, not a folder");
       }},
      {"KeyOfTheWrongSize",
       {"-input", "in.qh", "-output", "out.bin", "-key", Key64.substr(2), "-mode", "title"},
       1,
       [](const fs::path& F) { PutTitlePayload(F, Text); }},
      {"EncryptionFailed", Encrypt("missing.bin", "out.qh"), 1, NoFiles},
      {"NoArguments", {}, 2, NoFiles},
      {"MissingKey", {"-input", "in.qh", "-output", "out.bin", "-mode", "title"}, 2, NoFiles},
      {"VornholdEncryptionRefused",
       {"-input", "in", "-output", "out", "-key", Key64, "-user", "u", "-encrypt"},
       2,
       NoFiles},
      // Asked for, the usage text is an answer rather than a refusal.
      {"Help", {"--help"}, 0, NoFiles},
      {"Version", {"-version"}, 0, NoFiles},
  };
  for (const FRow& Row : Rows) {
    SCOPED_TRACE(Row.Name);
    std::string PlainOutput;
    for (const bool bAsked : {false, true}) {
      FTempFolder WorkingFolder;
      Row.Prepare(WorkingFolder.Path());
      std::vector<std::string> Arguments = Row.Arguments;
      if (bAsked) {
        Arguments.push_back("-EXITSTATUS");
      }
      const FProcessResult Result = RunQuarnel(Arguments, WorkingFolder.Path());
      ASSERT_FALSE(Result.bTimedOut);
      EXPECT_EQ(Result.ExitCode, bAsked ? Row.ExpectedStatus : 0) << "-exitstatus: " << bAsked;
      EXPECT_EQ(Result.StandardError, "");
      if (bAsked) {
        EXPECT_EQ(Result.StandardOutput, PlainOutput);
      } else {
        PlainOutput = Result.StandardOutput;
      }
    }
  }
}

#if QUARNEL_PLATFORM_POSIX
// The rows a terminal shows after Bytes, one row per line break: a carriage return goes back to
// the row's start and what follows overwrites it. Trailing spaces are dropped.
std::vector<std::string> ScreenRows(const std::string& Bytes) {
  std::vector<std::string> Rows(1);
  size_t Column = 0;
  for (const char Byte : Bytes) {
    if (Byte == '\r') {
      Column = 0;
    } else if (Byte == '\n') {
      Rows.emplace_back();
      Column = 0;
    } else {
      std::string& Row = Rows.back();
      Row.resize(std::max(Row.size(), Column + 1), ' ');
      Row[Column++] = Byte;
    }
  }
  for (std::string& Row : Rows) {
    Row.erase(Row.find_last_not_of(' ') + 1);
  }
  return Rows;
}

// The progress lines drawn: the texts between carriage returns and line breaks that hold more
// than spaces, trailing spaces (which cover a longer line before) dropped.
std::vector<std::string> DrawnLines(const std::string& Bytes) {
  std::vector<std::string> Lines;
  std::string Text;
  for (const char Byte : Bytes + "\r") {
    if (Byte != '\r' && Byte != '\n') {
      Text += Byte;
      continue;
    }
    Text.erase(Text.find_last_not_of(' ') + 1);
    if (!Text.empty()) {
      Lines.push_back(Text);
    }
    Text.clear();
  }
  return Lines;
}

// Each row runs as scripts see it, then with standard error on a terminal, held for more than a
// second just after its first read of the watched file so the progress line has time to show.
TEST(QuarnelProgressTest, OnlyOnATerminalAndGoneAtTheEnd) {
  struct FRow {
    const char* Name;
    std::vector<std::string> Arguments;
    const char* Watched;
    void (*Prepare)(const fs::path& Folder);
    const char* DrawnPattern;
  };
  const char* const Sizes = "[0-9.]+ (B|KiB|MiB) / 16\\.0 MiB  [0-9.]+ (B|KiB|MiB|GiB)/s  ";
  const FRow Rows[] = {
      // A failed file's message comes while the line may be shown.
      {"FolderWithABrokenFile", Title("in/", "out"), "in/a.qh",
       [](const fs::path& F) {
         Put(F / "in/a.qh", MakeQuillholdFile(TitleFile(PatternText((16 << 20) - 90))));
         Put(F / "in/b.qh", "broken");
         Put(F / "in/c.qh", MakeQuillholdFile(TitleFile("c")));
       },
       "[0-3]/3 files  "},
      {"SingleEncryption", Encrypt("in.bin", "out.qh"), "in.bin",
       [](const fs::path& F) { Put(F / "in.bin", PatternText(16 << 20)); }, ""},
  };
  for (const FRow& Row : Rows) {
    SCOPED_TRACE(Row.Name);
    const auto Run = [&](std::vector<std::string> Arguments, FProcessSettings Settings) {
      FTempFolder WorkingFolder;
      Row.Prepare(WorkingFolder.Path());
      Settings.HoldAfterFirstReadOf = WorkingFolder / Row.Watched;
      Settings.AfterFirstRead = [](int) { usleep(1200 * 1000); };
      if (!Settings.StandardErrorFile.empty()) {
        Settings.StandardErrorFile = WorkingFolder / Settings.StandardErrorFile;
      }
      FProcessResult Result = RunQuarnel(Arguments, WorkingFolder.Path(), Settings);
      EXPECT_FALSE(Result.bTimedOut);
      EXPECT_EQ(Result.ExitCode, 0);
      ExpectNoTemporaryFiles(WorkingFolder.Path());
      if (!Settings.StandardErrorFile.empty()) {
        EXPECT_EQ(ReadFileText(Settings.StandardErrorFile), "") << "standard error in a file";
      }
      return Result;
    };
    const FProcessResult Plain = Run(Row.Arguments, FProcessSettings());
    EXPECT_EQ(Plain.StandardError, "");

    FProcessSettings ToFile;
    ToFile.StandardErrorFile = "errors.txt";
    EXPECT_EQ(Run(Row.Arguments, ToFile).StandardOutput, Plain.StandardOutput);

    // Narrow: every drawn line fits, standard output is untouched, and the terminal is left
    // blank.
    FProcessSettings Narrow;
    Narrow.TerminalColumns = 24;
    const FProcessResult Cut = Run(Row.Arguments, Narrow);
    EXPECT_EQ(Cut.StandardOutput, Plain.StandardOutput);
    const std::vector<std::string> CutLines = DrawnLines(Cut.StandardError);
    EXPECT_FALSE(CutLines.empty()) << "no progress line was drawn";
    for (const std::string& Line : CutLines) {
      EXPECT_LE(Line.size(), 23u) << Line;
    }
    EXPECT_EQ(ScreenRows(Cut.StandardError), std::vector<std::string>{""});

    // Wide, with the messages on the same terminal: it shows exactly the messages, and the line
    // was whole while the run went on.
    FProcessSettings Shared;
    Shared.TerminalColumns = 200;
    Shared.bOutputOnTerminal = true;
    const FProcessResult Together = Run(Row.Arguments, Shared);
    std::vector<std::string> Expected = ScreenRows(Plain.StandardOutput);
    EXPECT_EQ(ScreenRows(Together.StandardError), Expected) << Together.StandardError;
    const std::regex Drawn(std::string(Row.DrawnPattern) + Sizes + "([0-9]+:[0-9]{2}|--:--) left");
    bool bWhole = false;
    for (const std::string& Line : DrawnLines(Together.StandardError)) {
      bWhole = bWhole || std::regex_match(Line, Drawn);
    }
    EXPECT_TRUE(bWhole) << Together.StandardError;

    std::vector<std::string> Quiet = Row.Arguments;
    Quiet.push_back("-QUIET");
    const FProcessResult Silent = Run(Quiet, Narrow);
    EXPECT_EQ(Silent.StandardOutput, Plain.StandardOutput);
    EXPECT_EQ(Silent.StandardError, "");
  }
}
#endif

#if QUARNEL_PLATFORM_POSIX
// Interrupted while the line is shown, the run erases it on its way out. The run is stopped for
// more than a second once it writes, let go only until the line shows, stopped again and
// interrupted while stopped, so it cannot finish first however fast it is: a kill() reaches a run
// that has ended but is not yet reaped as well.
TEST(QuarnelProgressTest, ErasedWhenASignalEndsTheRun) {
  FTempFolder WorkingFolder;
  // Far more than the run gets through while it is let go.
  Put(WorkingFolder / "in", MakeQuillholdFile(TitleFile(PatternText(256u << 20))));
  FProcessSettings Settings;
  Settings.TerminalColumns = 80;
  std::atomic<bool> bShown{false};
  Settings.OnStandardError = [&](const std::string& Shown) { bShown = !DrawnLines(Shown).empty(); };
  bool bInterrupted = false;
  Settings.WhileRunning = [&](int ProcessId) {
    while (IsRunning(ProcessId)) {
      if (IsWritingAnOutput(ProcessId)) {
        kill(ProcessId, SIGSTOP);
        usleep(1200 * 1000);
        kill(ProcessId, SIGCONT);
        while (!bShown && IsRunning(ProcessId)) {
          usleep(200);
        }
        kill(ProcessId, SIGSTOP);
        bInterrupted = WaitUntilStopped(ProcessId) && kill(ProcessId, SIGINT) == 0;
        kill(ProcessId, SIGCONT);
        return;
      }
      usleep(200);
    }
  };
  const FProcessResult Result = RunQuarnel(Title("in", "out.bin"), WorkingFolder.Path(), Settings);
  ASSERT_FALSE(Result.bTimedOut);
  ASSERT_TRUE(bInterrupted) << "the run ended before it was stopped with its line shown";
  EXPECT_EQ(Result.Signal, SIGINT);
  EXPECT_FALSE(DrawnLines(Result.StandardError).empty()) << "no progress line was drawn";
  EXPECT_EQ(ScreenRows(Result.StandardError), std::vector<std::string>{""});
  ExpectNoTemporaryFiles(WorkingFolder.Path());
}
#endif

// Every entry below Folder, at any depth, by its path: its kind and, for a file, its bytes.
std::map<std::string, std::pair<EDeepEntryKind, std::string>> TreeOf(const fs::path& Folder) {
  std::map<std::string, std::pair<EDeepEntryKind, std::string>> Tree;
  const std::optional<std::vector<FDeepEntry>> Entries = ListDeepTree(Folder);
  EXPECT_TRUE(Entries.has_value()) << "could not list " << Folder;
  for (const FDeepEntry& Entry : Entries.value_or(std::vector<FDeepEntry>())) {
    const bool bFile = Entry.Kind == EDeepEntryKind::File;
    Tree[JoinNames(Entry.Names)] = {
        Entry.Kind, bFile ? ReadDeepFile(Folder, Entry.Names).value_or("") : std::string()};
  }
  return Tree;
}

// A check authenticates every input with decryption's messages, counts what authenticated, and
// writes nothing anywhere: the working folder is the same before and after.
TEST(QuarnelVerifyTest, ChecksEveryFileAndWritesNothing) {
  const std::string Handled = "Error: could not handle file: ";
  const std::vector<std::string> TitleCheck = {"-input", "in/",   "-key",    Key64,
                                               "-mode",  "title", "-verify", "-BaseFromWorkingDir"};
  const auto Checked = [](std::vector<std::string> Arguments) {
    Arguments.push_back("-verify");
    return Arguments;
  };
  struct FRow {
    const char* Name;
    std::vector<std::string> Arguments;
    std::string ExpectedOutput;
    int ExpectedStatus;
  };
  const FRow Rows[] = {
      {"Folder", TitleCheck,
       Authentication + Handled + "in/b.qh.\n" + TooSmall + Handled + "in/d.qh.\n" +
           "Files Processed: 2\n",
       1},
      // An -output given is ignored: no folder is made there.
      {"FolderWithAnOutput",
       {"-input", "in/", "-output", "out/new", "-key", Key64, "-mode", "title", "-verify",
        "-BaseFromWorkingDir"},
       Authentication + Handled + "in/b.qh.\n" + TooSmall + Handled + "in/d.qh.\n" +
           "Files Processed: 2\n",
       1},
      {"GoodFile",
       {"-input", "in/a.qh", "-key", Key64, "-mode", "title", "-verify", "-BaseFromWorkingDir"},
       OneFile,
       0},
      {"BrokenFile",
       {"-input", "in/b.qh", "-output", "out.bin", "-key", Key64, "-mode", "title", "-verify",
        "-BaseFromWorkingDir"},
       Authentication + NoFiles,
       1},
      {"UserFileOfAnotherUser", Checked(User("user.vh", "out.bin", "user-2")),
       Authentication + NoFiles, 1},
      {"UserFile", Checked(User("user.vh", "out.bin")), OneFile, 0},
      {"WithEncryption",
       {"-input", "in/", "-key", Key64, "-mode", "title", "-verify", "-encrypt"},
       Usage,
       2},
      {"WithEncryptionOutsideTitleMode",
       {"-input", "in/", "-key", Key64, "-user", "u", "-verify", "-encrypt"},
       Refusal + Usage,
       2},
      {"WithoutVerifyOutputIsRequired",
       {"-input", "in/", "-key", Key64, "-mode", "title"},
       Usage,
       2},
  };
  for (const FRow& Row : Rows) {
    SCOPED_TRACE(Row.Name);
    FTempFolder WorkingFolder;
    // Large enough that the async reader's thread reads part of it.
    Put(WorkingFolder / "in/a.qh", MakeQuillholdFile(TitleFile(std::string(300000, 'a'))));
    Put(WorkingFolder / "in/b.qh", Flipped(MakeQuillholdFile(TitleFile("b")), 42));
    Put(WorkingFolder / "in/c.qh", MakeQuillholdFile(TitleFile("c")));
    Put(WorkingFolder / "in/d.qh", "short");
    fs::create_directories(WorkingFolder / "in/sub/empty");
    Put(WorkingFolder / "user.vh", MakeVornholdFile(UserFile(Text)));
    const auto Before = TreeOf(WorkingFolder.Path());
    std::vector<std::string> Arguments = Row.Arguments;
    Arguments.push_back("-exitstatus");
    const FProcessResult Result = RunQuarnel(Arguments, WorkingFolder.Path());
    ASSERT_FALSE(Result.bTimedOut);
    EXPECT_EQ(Result.StandardOutput, Row.ExpectedOutput);
    EXPECT_EQ(Result.ExitCode, Row.ExpectedStatus);
    EXPECT_EQ(Result.StandardError, "");
    EXPECT_TRUE(TreeOf(WorkingFolder.Path()) == Before) << "something was written";
  }
}

#if QUARNEL_PLATFORM_POSIX
// The indented block that follows the README's comment naming QuarnelRecipeTest.
std::string ReadReadmeRecipe() {
  std::ifstream Readme(fs::path(QUARNEL_SOURCE_DIR) / "README.md");
  std::string Recipe;
  bool bFound = false;
  for (std::string Line; std::getline(Readme, Line);) {
    if (!bFound) {
      bFound = Line.find("QuarnelRecipeTest") != std::string::npos;
    } else if (Line.rfind("    ", 0) == 0) {
      Recipe += Line.substr(4) + "\n";
    } else if (!Recipe.empty()) {
      break;
    }
  }
  return Recipe;
}

// The README's recipe for a list of folders, run as written there, through the installed
// launcher's layout, with the key in a file it exports as QUARNEL_KEY.
TEST(QuarnelRecipeTest, ListOfFoldersNamesTheFailedOne) {
  const std::string Recipe = ReadReadmeRecipe();
  ASSERT_NE(Recipe.find("xargs"), std::string::npos) << "no recipe in the README";
  // bin/quarnel finds ../lib/quarnel/Quarnel.
  FTempFolder Install;
  fs::create_directories(Install / "bin");
  fs::create_directories(Install / "lib/quarnel");
  fs::copy_file(fs::path(QUARNEL_SOURCE_DIR) / "tool/Posix/QuarnelLauncher.sh",
                Install / "bin/quarnel");
  fs::create_symlink(QUARNEL_BINARY, Install / "lib/quarnel/Quarnel");

  for (const bool bBroken : {false, true}) {
    SCOPED_TRACE(bBroken ? "one folder with a broken file" : "all good");
    FTempFolder Work;
    Put(Work / "product.key", Key64 + "\n");
    Put(Work / "2026/a.qh", MakeQuillholdFile(TitleFile("a")));
    Put(Work / "2026/sub/b.qh", MakeQuillholdFile(TitleFile("bb")));
    Put(Work / "with space/c.qh", bBroken ? "short" : MakeQuillholdFile(TitleFile("ccc")));
    fs::create_directories(Work / "empty");
    Put(Work / "folders.txt", "2026\nwith space\nempty\n");

    const FProcessResult Result = RunProcess(
        "/usr/bin/env",
        {"PATH=" + (Install / "bin").string() + ":/usr/bin:/bin", "sh", "-c", Recipe}, Work.Path());
    ASSERT_FALSE(Result.bTimedOut);
    EXPECT_EQ(Result.ExitCode, bBroken ? 123 : 0) << Result.StandardOutput << Result.StandardError;
    EXPECT_EQ(Result.StandardOutput, bBroken ? "failed: with space (see with space.log)\n" : "");
    ExpectOutput(Work / "plain/2026/a.qh", "a");
    ExpectOutput(Work / "plain/2026/sub/b.qh", "bb");
    EXPECT_EQ(ReadFileText(Work / "2026.log"), "Files Processed: 2\n");
    EXPECT_EQ(ReadFileText(Work / "empty.log"), NoFiles);
    if (bBroken) {
      EXPECT_FALSE(fs::exists(Work / "plain/with space/c.qh"));
      EXPECT_EQ(ReadFileText(Work / "with space.log"),
                TooSmall + "Error: could not handle file: with space/c.qh.\n" + NoFiles);
    } else {
      ExpectOutput(Work / "plain/with space/c.qh", "ccc");
    }
  }
}
#endif

#if QUARNEL_PLATFORM_POSIX
// Sends Signal to the run once it is seen writing an output; bSent tells whether it was.
std::function<void(int)> SignalWhenWriting(int Signal, bool& bSent) {
  return [Signal, &bSent](int ProcessId) {
    while (IsRunning(ProcessId)) {
      if (IsWritingAnOutput(ProcessId)) {
        bSent = kill(ProcessId, Signal) == 0;
        return;
      }
      usleep(200);
    }
  };
}

// A large file to decrypt and the same plaintext to encrypt, each run from a working folder that
// holds it as "in" to "out.bin": large enough that the run is still writing when a test acts.
struct FLargeRuns {
  struct FMode {
    const char* Name;
    std::vector<std::string> Arguments;
    const char* Input;
  };

  FLargeRuns() {
    Put(Inputs / "plain", Plain);
    Put(Inputs / "encrypted", MakeQuillholdFile(TitleFile(Plain)));
  }

  const std::string Plain = PatternText(96u << 20);
  FTempFolder Inputs;
  const FMode Modes[2] = {
      {"decrypt", Title("in", "out.bin"), "encrypted"},
      {"encrypt", Encrypt("in", "out.bin"), "plain"},
  };
};

// Stopped by a signal while the output is half written: the temporary file is removed, the
// earlier output stays, and the tool ends by that very signal.
TEST(QuarnelInterruptTest, InterruptedRunLeavesNothingBehind) {
  const FLargeRuns Runs;
  for (const FLargeRuns::FMode& Mode : Runs.Modes) {
    for (const int Signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
      SCOPED_TRACE(std::string(Mode.Name) + " " + strsignal(Signal));
      FTempFolder WorkingFolder;
      fs::create_hard_link(Runs.Inputs / Mode.Input, WorkingFolder / "in");
      Put(WorkingFolder / "out.bin", EarlierOutput);
      bool bSent = false;
      FProcessSettings Settings;
      Settings.WhileRunning = SignalWhenWriting(Signal, bSent);
      const FProcessResult Result = RunQuarnel(Mode.Arguments, WorkingFolder.Path(), Settings);
      ASSERT_FALSE(Result.bTimedOut);
      ASSERT_TRUE(bSent) << "the run ended before its temporary file was seen";
      EXPECT_EQ(Result.Signal, Signal);
      EXPECT_EQ(Result.ExitCode, -1);
      EXPECT_EQ(Result.StandardError, "");
      ExpectOutput(WorkingFolder / "out.bin", EarlierOutput);
      ExpectNoTemporaryFiles(WorkingFolder.Path());
    }
  }
}
#endif

#if QUARNEL_PLATFORM_POSIX
// SIGKILL (an out-of-memory kill, a power cut) gives the tool no chance to clean up. What it had
// in hand had no name yet, so the folder holds exactly what it held before, for a new output and
// over an existing one alike.
TEST(QuarnelInterruptTest, KilledRunLeavesTheFolderAsItWas) {
  const FLargeRuns Runs;
  for (const FLargeRuns::FMode& Mode : Runs.Modes) {
    for (const bool bExisting : {false, true}) {
      SCOPED_TRACE(std::string(Mode.Name) + (bExisting ? " over an existing output" : " new"));
      FTempFolder WorkingFolder;
      fs::create_hard_link(Runs.Inputs / Mode.Input, WorkingFolder / "in");
      if (bExisting) {
        Put(WorkingFolder / "out.bin", EarlierOutput);
      }
      bool bSent = false;
      FProcessSettings Settings;
      Settings.WhileRunning = SignalWhenWriting(SIGKILL, bSent);
      const FProcessResult Result = RunQuarnel(Mode.Arguments, WorkingFolder.Path(), Settings);
      ASSERT_FALSE(Result.bTimedOut);
      ASSERT_TRUE(bSent) << "the run ended before it was seen writing";
      EXPECT_EQ(Result.Signal, SIGKILL);
      std::vector<std::string> Names;
      for (const fs::directory_entry& Entry : fs::directory_iterator(WorkingFolder.Path())) {
        Names.push_back(Entry.path().filename().string());
      }
      std::sort(Names.begin(), Names.end());
      const std::vector<std::string> Expected =
          bExisting ? std::vector<std::string>{"in", "out.bin"} : std::vector<std::string>{"in"};
      EXPECT_EQ(Names, Expected);
      if (bExisting) {
        ExpectOutput(WorkingFolder / "out.bin", EarlierOutput);
      }
    }
  }
}

// Many workers replacing outputs at once, stopped by SIGTERM once the k-th output has been
// replaced: no temporary file is left, and every output is the old file or its complete new
// one. k comes from a seed the test prints; QUARNEL_TEST_SEED gives it again.
TEST(QuarnelInterruptTest, StoppedFolderRunLeavesEveryOutputOldOrNew) {
  constexpr int Files = 500;
  constexpr int Runs = 50;
  const char* Given = std::getenv("QUARNEL_TEST_SEED");
  const unsigned Seed = Given != nullptr ? static_cast<unsigned>(std::stoul(Given))
                                         : static_cast<unsigned>(std::random_device()());
  std::cout << "QUARNEL_TEST_SEED=" << Seed << "\n";
  RecordProperty("QUARNEL_TEST_SEED", std::to_string(Seed));
  std::mt19937 Random(Seed);
  FTempFolder Inputs;
  // Appended rather than added: g++ 12 warns wrongly of overlapping copies in a + b + c here.
  const auto Numbered = [](const char* Prefix, int Index, const char* Suffix = "") {
    std::string Text(Prefix);
    Text.append(std::to_string(Index)).append(Suffix);
    return Text;
  };
  const auto Name = [&](int Index) { return Numbered("f", Index, ".qh"); };
  for (int Index = 0; Index < Files; ++Index) {
    Put(Inputs / "in" / Name(Index), MakeQuillholdFile(TitleFile(Numbered("new ", Index))));
  }
  const std::string Input = (Inputs / "in").string() + "/";
  int Stopped = 0;
  for (int Run = 0; Run < Runs; ++Run) {
    const int Wanted = static_cast<int>(Random() % Files) + 1;
    SCOPED_TRACE(testing::Message() << "run " << Run << ", stopped after output " << Wanted);
    FTempFolder WorkingFolder;
    for (int Index = 0; Index < Files; ++Index) {
      Put(WorkingFolder / "out" / Name(Index), Numbered("old ", Index));
    }
    // Watched before the run starts, so that no replacement goes uncounted.
    const int Watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(Watch, 0);
    ASSERT_GE(inotify_add_watch(Watch, (WorkingFolder / "out").c_str(), IN_MOVED_TO), 0);
    bool bSent = false;
    FProcessSettings Settings;
    Settings.WhileRunning = [&](int ProcessId) {
      int Replaced = 0;
      alignas(inotify_event) char Events[16384];
      while (IsRunning(ProcessId)) {
        const ssize_t Length = read(Watch, Events, sizeof(Events));
        for (ssize_t Offset = 0; Offset < Length;) {
          const inotify_event* Event = reinterpret_cast<const inotify_event*>(Events + Offset);
          Replaced += std::string(Event->name).rfind(".Quarnel-", 0) != 0 ? 1 : 0;
          Offset += static_cast<ssize_t>(sizeof(inotify_event) + Event->len);
        }
        if (Replaced >= Wanted) {
          bSent = kill(ProcessId, SIGTERM) == 0;
          return;
        }
        usleep(100);
      }
    };
    const FProcessResult Result =
        RunQuarnel({"-input", Input, "-output", "out", "-key", Key64, "-mode", "title", "-jobs",
                    "64", "-BaseFromWorkingDir"},
                   WorkingFolder.Path(), Settings);
    close(Watch);
    ASSERT_FALSE(Result.bTimedOut);
    // A run that got through every file before its signal is as good a sample.
    Stopped += bSent && Result.Signal == SIGTERM ? 1 : 0;
    EXPECT_TRUE(Result.Signal == SIGTERM || Result.ExitCode == 0);
    ExpectNoTemporaryFiles(WorkingFolder.Path());
    for (int Index = 0; Index < Files; ++Index) {
      const std::string Output = ReadFileText(WorkingFolder / "out" / Name(Index));
      EXPECT_TRUE(Output == Numbered("old ", Index) || Output == Numbered("new ", Index))
          << Name(Index) << " holds " << Output;
    }
  }
  EXPECT_GT(Stopped, 0) << "no run was stopped part-way";
}

// A worker that crashes is a fatal path: the outputs in progress go, the run says so on standard
// output, and every output is its old file or its complete new one.
TEST(QuarnelInterruptTest, CrashedWorkerRemovesTheOutputsInProgress) {
  constexpr int Files = 8;
  FTempFolder WorkingFolder;
  const std::string Plain = PatternText(24u << 20);
  for (int Index = 0; Index < Files; ++Index) {
    Put(WorkingFolder / "in" / std::to_string(Index), MakeQuillholdFile(TitleFile(Plain)));
    Put(WorkingFolder / "out" / std::to_string(Index), EarlierOutput);
  }
  bool bSent = false;
  FProcessSettings Settings;
  Settings.WhileRunning = [&](int ProcessId) {
    while (IsRunning(ProcessId) && !IsWritingAnOutput(ProcessId)) {
      usleep(200);
    }
    // A segmentation fault in a worker of the pool, as a fault of its own would raise it.
    const fs::path Tasks = fs::path("/proc") / std::to_string(ProcessId) / "task";
    std::error_code Error;
    for (fs::directory_iterator It(Tasks, Error), End; !Error && It != End; It.increment(Error)) {
      if (ReadFileText(It->path() / "comm").rfind("FileWorker", 0) == 0) {
        bSent =
            syscall(SYS_tgkill, ProcessId, std::stoi(It->path().filename().string()), SIGSEGV) == 0;
        return;
      }
    }
  };
  const FProcessResult Result =
      RunQuarnel({"-input", "in/", "-output", "out", "-key", Key64, "-mode", "title", "-jobs", "4",
                  "-exitstatus", "-BaseFromWorkingDir"},
                 WorkingFolder.Path(), Settings);
  ASSERT_FALSE(Result.bTimedOut);
  ASSERT_TRUE(bSent) << "no worker was found writing";
  EXPECT_NE(Result.StandardOutput.find(
                "Error: stopped by a fatal error; outputs in progress were removed.\n"),
            std::string::npos)
      << Result.StandardOutput;
  EXPECT_EQ(Result.ExitCode, 1);
  ExpectNoTemporaryFiles(WorkingFolder.Path());
  for (int Index = 0; Index < Files; ++Index) {
    const std::string Output = ReadFileText(WorkingFolder / "out" / std::to_string(Index));
    EXPECT_TRUE(Output == EarlierOutput || Output == Plain) << Index;
  }
}
#endif

#if QUARNEL_PLATFORM_POSIX
// On a file system that cannot make files without a name (vfat here, mounted from an image when
// the system allows), outputs are written under a temporary name instead: new ones and replacing
// ones land whole, and an interrupted run still leaves nothing behind.
TEST(QuarnelInterruptTest, FileSystemWithoutUnnamedFiles) {
  FTempFolder WorkingFolder;
  const fs::path Image = WorkingFolder / "vfat.img";
  const fs::path Mounted = WorkingFolder / "vfat";
  fs::create_directories(Mounted);
  const std::string Make = "truncate -s 64M '" + Image.string() + "' && mkfs.vfat '" +
                           Image.string() + "' >/dev/null 2>&1";
  if (std::system(Make.c_str()) != 0) {
    GTEST_SKIP() << "mkfs.vfat (dosfstools) is not installed";
  }
  const std::string Mount =
      "mount -o loop '" + Image.string() + "' '" + Mounted.string() + "' >/dev/null 2>&1";
  if (geteuid() != 0 || std::system(Mount.c_str()) != 0) {
    GTEST_SKIP() << "this system cannot mount a vfat image here (it takes root, a loop device "
                    "and vfat in the kernel)";
  }
  struct FUnmount {
    std::string Command;
    ~FUnmount() { EXPECT_EQ(std::system(Command.c_str()), 0); }
  } Unmount{"umount '" + Mounted.string() + "'"};

  const std::string Plain = PatternText(64u << 20);
  Put(WorkingFolder / "in.qh", MakeQuillholdFile(TitleFile(Plain)));
  Put(Mounted / "old.bin", EarlierOutput);
  const std::string In = (WorkingFolder / "in.qh").string();
  for (const char* Output : {"new.bin", "old.bin"}) {
    SCOPED_TRACE(Output);
    const FProcessResult Result = RunQuarnel(Title(In, (Mounted / Output).string()), Mounted);
    EXPECT_EQ(Result.StandardOutput, OneFile);
    ExpectOutput(Mounted / Output, Plain);
  }
  Put(Mounted / "old.bin", EarlierOutput);
  bool bSent = false;
  FProcessSettings Settings;
  Settings.WhileRunning = SignalWhenWriting(SIGTERM, bSent);
  const FProcessResult Result =
      RunQuarnel(Title(In, (Mounted / "old.bin").string()), Mounted, Settings);
  ASSERT_TRUE(bSent) << "the run ended before it was seen writing";
  EXPECT_EQ(Result.Signal, SIGTERM);
  ExpectOutput(Mounted / "old.bin", EarlierOutput);
  ExpectNoTemporaryFiles(Mounted);
}
#endif

// A file named as the tool's own temporary files is what an interrupted run left: it is named
// during the walk, before any file's message, and never taken for an input or touched.
TEST(QuarnelInterruptTest, LeftoverOfAnEarlierRunIsNamedNotTaken) {
  FTempFolder WorkingFolder;
  const std::string Leftover = MakeQuillholdFile(TitleFile("leftover"));
  Put(WorkingFolder / "in/a.qh", Flipped(MakeQuillholdFile(TitleFile("a")), 42));
  Put(WorkingFolder / "in/.Quarnel-0123456789abcdef.tmp", Leftover);
  std::vector<std::string> Arguments = Title("in/", "out");
  Arguments.push_back("-exitstatus");
  const FProcessResult Result = RunQuarnel(Arguments, WorkingFolder.Path());
  ASSERT_FALSE(Result.bTimedOut);
  EXPECT_EQ(Result.StandardOutput,
            "Error: left by an interrupted run, not handled: in/.Quarnel-0123456789abcdef.tmp.\n" +
                Authentication + "Error: could not handle file: in/a.qh.\n" + NoFiles);
  EXPECT_EQ(Result.ExitCode, 1);
  EXPECT_EQ(ReadFileText(WorkingFolder / "in/.Quarnel-0123456789abcdef.tmp"), Leftover);
  EXPECT_FALSE(fs::exists(WorkingFolder / "out/.Quarnel-0123456789abcdef.tmp"));
}

#if QUARNEL_PLATFORM_POSIX
// Standard output closed early, as by "| head -1": the messages are lost quietly and the run
// goes on to the end, every file handled and nothing left behind.
TEST(QuarnelInterruptTest, ClosedStandardOutputEndsNothing) {
  FTempFolder WorkingFolder;
  Put(WorkingFolder / "in" / "a.qh", MakeQuillholdFile(TitleFile("first")));
  Put(WorkingFolder / "in" / "b.qh", "broken");
  Put(WorkingFolder / "in" / "c.qh", MakeQuillholdFile(TitleFile("third")));
  FProcessSettings Settings;
  Settings.bStandardOutputClosed = true;
  const FProcessResult Result = RunQuarnel(Title("in/", "out"), WorkingFolder.Path(), Settings);
  ASSERT_FALSE(Result.bTimedOut);
  EXPECT_EQ(Result.Signal, 0);
  EXPECT_EQ(Result.ExitCode, 0);
  EXPECT_EQ(Result.StandardError, "");
  ExpectOutput(WorkingFolder / "out" / "a.qh", "first");
  ExpectOutput(WorkingFolder / "out" / "c.qh", "third");
  ExpectNoTemporaryFiles(WorkingFolder.Path());
}
#endif

const std::string CouldNotReadKey = "Error: could not read key file.\n";

// The key from -key, -keyfile (a file, standard input, or a device such as /dev/stdin) or
// QUARNEL_KEY, in that order: where a source is passed over it holds a wrong key, or names a file
// that does not exist.
TEST(QuarnelKeySourceTest, ChoosesTheKeyInOrder) {
  const std::string WrongKey64(64, '7');
  // Key files as editors on Windows write them: a byte order mark, then UTF-8 or UTF-16.
  const std::string Utf8Bom = "\xEF\xBB\xBF";
  const auto Utf16WithBom = [](const std::string& Text, bool bBigEndian) {
    return Utf16Bytes(u"\uFEFF" + Utf16FromAscii(Text), bBigEndian);
  };
  struct FRow {
    const char* Name;
    std::vector<std::string> KeyArguments;
    // Written to key.txt when set.
    std::optional<std::string> KeyFile;
    std::optional<std::string> StandardInput;
    std::vector<std::string> Environment;
    std::string ExpectedOutput;
  };
  const FRow Rows[] = {
      {"KeyFile", {"-keyfile", "key.txt"}, Key64 + "\n", {}, {}, OneFile},
      {"KeyFileLineEndAndBlanksTrimmed",
       {"-KEYFILE", "key.txt"},
       Key64 + " \t\r\nsecond line\n",
       {},
       {},
       OneFile},
      {"KeyFileWithoutLineBreak", {"-keyfile", "key.txt"}, Key64, {}, {}, OneFile},
      {"KeyFileShort",
       {"-keyfile", "key.txt"},
       Key64.substr(2) + "\n",
       {},
       {},
       WrongKeySize + NoFiles},
      {"KeyFileEmpty", {"-keyfile", "key.txt"}, "", {}, {}, WrongKeySize + NoFiles},
      {"KeyFileMissing", {"-keyfile", "missing.txt"}, {}, {}, {}, CouldNotReadKey + NoFiles},
      {"KeyFileIsAFolder", {"-keyfile", "."}, {}, {}, {}, CouldNotReadKey + NoFiles},
      {"KeyFileUtf8BomCrLf", {"-keyfile", "key.txt"}, Utf8Bom + Key64 + "\r\n", {}, {}, OneFile},
      {"KeyFileUtf8BomLf", {"-keyfile", "key.txt"}, Utf8Bom + Key64 + "\n", {}, {}, OneFile},
      {"KeyFileUtf16LeBomCrLf",
       {"-keyfile", "key.txt"},
       Utf16WithBom(Key64 + "\r\nsecond line\r\n", false),
       {},
       {},
       OneFile},
      {"KeyFileUtf16LeBomLf",
       {"-keyfile", "key.txt"},
       Utf16WithBom(Key64 + "\n", false),
       {},
       {},
       OneFile},
      {"KeyFileUtf16BeBomCrLf",
       {"-keyfile", "key.txt"},
       Utf16WithBom(Key64 + "\r\n", true),
       {},
       {},
       OneFile},
      {"KeyFileUtf16BeBomLf",
       {"-keyfile", "key.txt"},
       Utf16WithBom(Key64 + "\n", true),
       {},
       {},
       OneFile},
      {"KeyFileUtf16BomShort",
       {"-keyfile", "key.txt"},
       Utf16WithBom(Key64.substr(2) + "\r\n", false),
       {},
       {},
       WrongKeySize + NoFiles},
      {"StandardInput", {"-keyfile", "-"}, {}, Key64 + "\n", {}, OneFile},
      {"StandardInputEmpty", {"-keyfile", "-"}, {}, "", {}, WrongKeySize + NoFiles},
      {"StandardInputUtf16Bom",
       {"-keyfile", "-"},
       {},
       Utf16WithBom(Key64 + "\r\n", false),
       {},
       OneFile},
      {"StandardInputAsADevice", {"-keyfile", "/dev/stdin"}, {}, Key64 + "\n", {}, OneFile},
      // Only -keyfile takes a lone dash for its value.
      {"LoneDashIsNoKey", {"-key", "-"}, {}, Key64 + "\n", {}, Usage},
      {"Environment", {}, {}, {}, {"QUARNEL_KEY=" + Key64}, OneFile},
      {"EnvironmentWrongSize", {}, {}, {}, {"QUARNEL_KEY=abc"}, WrongKeySize + NoFiles},
      {"EnvironmentEmptyIsNoKey", {}, {}, {}, {"QUARNEL_KEY="}, Usage},
      {"KeyBeforeKeyFile", {"-key", Key64, "-keyfile", "missing.txt"}, {}, {}, {}, OneFile},
      {"KeyBeforeEnvironment",
       {"-key", WrongKey64},
       {},
       {},
       {"QUARNEL_KEY=" + Key64},
       Authentication + NoFiles},
      {"KeyFileBeforeEnvironment",
       {"-keyfile", "key.txt"},
       Key64,
       {},
       {"QUARNEL_KEY=" + WrongKey64},
       OneFile},
      {"UnreadableKeyFileBeforeEnvironment",
       {"-keyfile", "missing.txt"},
       {},
       {},
       {"QUARNEL_KEY=" + Key64},
       CouldNotReadKey + NoFiles},
  };
  for (const FRow& Row : Rows) {
    SCOPED_TRACE(Row.Name);
    if (QUARNEL_PLATFORM_WINDOWS && !Row.KeyArguments.empty() &&
        Row.KeyArguments.back().rfind("/dev/", 0) == 0) {
      std::cout << "skipped \"" << Row.Name << "\": Windows has no /dev\n";
      continue;
    }
    FTempFolder WorkingFolder;
    PutTitlePayload(WorkingFolder.Path(), Text);
    if (Row.KeyFile) {
      Put(WorkingFolder / "key.txt", *Row.KeyFile);
    }
    std::vector<std::string> Arguments = {
        "-input", "in.qh", "-output", "out.bin", "-mode", "title", "-BaseFromWorkingDir"};
    Arguments.insert(Arguments.end(), Row.KeyArguments.begin(), Row.KeyArguments.end());
    FProcessSettings Settings;
    Settings.StandardInput = Row.StandardInput;
    Settings.Environment = Row.Environment;
    const FProcessResult Result = RunQuarnel(Arguments, WorkingFolder.Path(), Settings);
    ASSERT_FALSE(Result.bTimedOut);
    EXPECT_EQ(Result.ExitCode, 0);
    EXPECT_EQ(Result.StandardOutput, Row.ExpectedOutput);
    EXPECT_EQ(Result.StandardError, "");
    if (Row.ExpectedOutput == OneFile) {
      ExpectExpectedOutput(WorkingFolder.Path());
    } else {
      ExpectNoOutput(WorkingFolder.Path());
    }
  }
}

#if QUARNEL_PLATFORM_POSIX
// At a terminal, -keyfile - asks for the key on standard error and does not echo it; the terminal
// echoes again afterwards.
TEST(QuarnelKeySourceTest, AsksForTheKeyAtATerminal) {
  FTempFolder WorkingFolder;
  PutTitlePayload(WorkingFolder.Path(), Text);
  FProcessSettings Settings;
  Settings.TypedAtTerminal = Key64 + "\n";
  const FProcessResult Result = RunQuarnel({"-input", "in.qh", "-output", "out.bin", "-keyfile",
                                            "-", "-mode", "title", "-BaseFromWorkingDir"},
                                           WorkingFolder.Path(), Settings);
  ASSERT_FALSE(Result.bTimedOut);
  EXPECT_EQ(Result.StandardOutput, OneFile);
  EXPECT_EQ(Result.StandardError, "Key: ");
  ExpectExpectedOutput(WorkingFolder.Path());
  EXPECT_EQ(Result.TerminalShown.find(Key64.substr(0, 8)), std::string::npos)
      << Result.TerminalShown;
  EXPECT_NE(Result.TerminalShown.find('\n'), std::string::npos) << "the line end is shown";
  EXPECT_TRUE(Result.bTerminalEchoesAtEnd);
}
#endif

#if QUARNEL_PLATFORM_POSIX
// A run ended by a signal while it asks for the key leaves the terminal echoing again.
TEST(QuarnelKeySourceTest, PutsEchoBackWhenASignalEndsThePrompt) {
  FTempFolder WorkingFolder;
  PutTitlePayload(WorkingFolder.Path(), Text);
  FProcessSettings Settings;
  Settings.TypedAtTerminal = "";
  Settings.SignalAtPrompt = SIGINT;
  const FProcessResult Result = RunQuarnel({"-input", "in.qh", "-output", "out.bin", "-keyfile",
                                            "-", "-mode", "title", "-BaseFromWorkingDir"},
                                           WorkingFolder.Path(), Settings);
  ASSERT_FALSE(Result.bTimedOut);
  EXPECT_EQ(Result.Signal, SIGINT);
  EXPECT_EQ(Result.StandardOutput, "");
  EXPECT_TRUE(Result.bTerminalEchoesAtEnd);
  ExpectNoOutput(WorkingFolder.Path());
}
#endif

#if QUARNEL_PLATFORM_POSIX
// Held after its first read of the input, the tool shows filler of the same length in place of
// every -key value in /proc/<pid>/cmdline, and every other argument as given: -BaseFromWorkingDir
// still counts, so the relative paths resolve.
TEST(QuarnelKeySourceTest, KeyIsNotInTheProcessList) {
  FTempFolder WorkingFolder;
  PutTitlePayload(WorkingFolder.Path(), PatternText(100000));
  const std::string EarlierKey(63, 'c');
  const std::vector<std::string> Arguments = {"-key",
                                              EarlierKey,
                                              "-input",
                                              "in.qh",
                                              "-output",
                                              "out.bin",
                                              "-KEY",
                                              Key64,
                                              "-mode",
                                              "title",
                                              "-BaseFromWorkingDir"};
  std::string Expected = std::string(QUARNEL_BINARY) + '\0';
  for (const std::string& Argument : Arguments) {
    const bool bKey = Argument == EarlierKey || Argument == Key64;
    Expected += (bKey ? std::string(Argument.size(), 'x') : Argument) + '\0';
  }
  std::string CommandLine;
  FProcessSettings Settings;
  Settings.HoldAfterFirstReadOf = WorkingFolder / "in.qh";
  Settings.AfterFirstRead = [&](int Child) {
    CommandLine = ReadFileText("/proc/" + std::to_string(Child) + "/cmdline");
  };
  // The command line exactly as given, so it is compared whole.
  const FProcessResult Result =
      RunProcess(QUARNEL_BINARY, Arguments, WorkingFolder.Path(), Settings);
  ASSERT_FALSE(Result.bTimedOut);
  EXPECT_EQ(Result.StandardOutput, OneFile);
  ExpectExpectedOutput(WorkingFolder.Path());
  EXPECT_EQ(CommandLine, Expected);
  EXPECT_EQ(CommandLine.find(Key64.substr(0, 16)), std::string::npos);
}
#endif

#if QUARNEL_PLATFORM_POSIX
// A thousand files whose names take every length the file system allows, from one byte up.
TEST(QuarnelFaultTest, NamesOfEveryLength) {
  FTempFolder WorkingFolder;
  const long NameMax = pathconf(WorkingFolder.Path().c_str(), _PC_NAME_MAX);
  ASSERT_GT(NameMax, 0);
  std::vector<std::string> Names;
  for (long Index = 0; Index < 1000; ++Index) {
    Names.push_back(std::string(1 + Index % NameMax, static_cast<char>('a' + Index / NameMax)));
    Put(WorkingFolder / "in" / Names.back(), MakeQuillholdFile(TitleFile(std::to_string(Index))));
  }
  const FProcessResult Result = RunQuarnel(Title("in/", "out"), WorkingFolder.Path());
  ASSERT_FALSE(Result.bTimedOut);
  EXPECT_EQ(Result.StandardOutput, "Files Processed: 1000\n");
  EXPECT_EQ(Result.StandardError, "");
  for (size_t Index = 0; Index < Names.size(); ++Index) {
    ExpectOutput(WorkingFolder / "out" / Names[Index], std::to_string(Index));
  }
  ExpectNoTemporaryFiles(WorkingFolder.Path());
}
#endif

// 200 files in one folder run, every other one broken in one of the ten ways above, handled by one
// worker and by four. Payloads up to about 150 KB, so that some are read on the async reader's
// thread.
TEST(QuarnelFolderStressTest, HalfOfTwoHundredFilesBroken) {
  constexpr int FileCount = 200;
  FTempFolder WorkingFolder;
  std::map<std::string, std::string> Plains;
  std::map<std::string, std::string> Messages;
  for (int Index = 0; Index < FileCount; ++Index) {
    const std::string Name = "file" + std::to_string(Index) + ".qh";
    const std::string Plain = PatternText(1 + static_cast<size_t>(Index) * 7919 % 150000);
    if (Index % 2 == 0) {
      Put(WorkingFolder / "in" / Name, MakeQuillholdFile(TitleFile(Plain)));
      Plains[Name] = Plain;
    } else {
      const FBrokenFile& Kind = BrokenTitleFiles[Index / 2 % std::size(BrokenTitleFiles)];
      Put(WorkingFolder / "in" / Name, Kind.Make(Plain));
      Messages["in/" + Name] = Kind.Message;
    }
  }

  // One worker and four print the same, byte for byte.
  std::string OneWorkerOutput;
  for (const std::string Jobs : {"1", "4"}) {
    SCOPED_TRACE("-jobs " + Jobs);
    std::vector<std::string> Arguments = Title("in/", "out" + Jobs);
    Arguments.insert(Arguments.end(), {"-jobs", Jobs});
    const FProcessResult Result = RunQuarnel(Arguments, WorkingFolder.Path());
    ASSERT_FALSE(Result.bTimedOut);
    EXPECT_EQ(Result.ExitCode, 0);
    EXPECT_EQ(Result.StandardError, "");
    if (Jobs == "1") {
      OneWorkerOutput = Result.StandardOutput;
    } else {
      EXPECT_EQ(Result.StandardOutput, OneWorkerOutput);
    }

    // Each broken file prints its message, then its line.
    std::vector<std::string> Lines;
    std::istringstream Stream(Result.StandardOutput);
    for (std::string Line; std::getline(Stream, Line);) {
      Lines.push_back(Line + "\n");
    }
    ASSERT_FALSE(Lines.empty());
    EXPECT_EQ(Lines.back(), "Files Processed: " + std::to_string(Plains.size()) + "\n");
    Lines.pop_back();
    ASSERT_EQ(Lines.size(), 2 * Messages.size()) << Result.StandardOutput;
    std::map<std::string, std::string> Printed;
    for (size_t Index = 0; Index + 1 < Lines.size(); Index += 2) {
      const std::string& Line = Lines[Index + 1];
      const std::string Prefix = "Error: could not handle file: ";
      ASSERT_EQ(Line.rfind(Prefix, 0), 0u) << Line;
      const std::string Path = Line.substr(Prefix.size(), Line.size() - Prefix.size() - 2);
      EXPECT_TRUE(Printed.emplace(Path, Lines[Index]).second) << Path << " printed twice";
    }
    EXPECT_EQ(Printed, Messages);

    for (const auto& [Name, Plain] : Plains) {
      ExpectOutput(WorkingFolder / ("out" + Jobs) / Name, Plain);
    }
    for (const auto& [Path, Message] : Messages) {
      EXPECT_FALSE(fs::exists(WorkingFolder / ("out" + Jobs) / fs::path(Path).filename())) << Path;
    }
  }
  ExpectNoTemporaryFiles(WorkingFolder.Path());
}

}  // namespace
