/*
 * Exercises the file manager service against a temporary folder: archives for reading and writing,
 * removal, folders, copying with progress, moving, listing and timestamps, plus MatchesWildcard on
 * its own. Each fixture test gets a fresh FTempFolder and the service from GetFileManagerService,
 * and builds every path inside that folder through At. Tests that need failures wrap the current
 * top file layer in an FFaultyFileLayer and install it through FScopedTopFileLayer; its plan
 * counts opens or writes and fails the chosen one. Results are checked both through the service
 * and directly on disk through std::filesystem and the file-text helpers.
 */
#include "files/FileManagerService.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "FaultyFileLayer.h"
#include "FileContents.h"
#include "TempFolder.h"
#include "Utf8Text.h"
#include "files/Wildcard.h"
#include "paths/BaseFolder.h"
#include "paths/Paths.h"

namespace {

class FileManagerServiceTest : public testing::Test {
 protected:
  // Joins Name onto the temporary folder and converts it to the wide string the service takes;
  // At("") names the folder itself rather than a file.
  FWideString At(const std::string& Name) const { return WideText((Temp / Name).string()); }

  FTempFolder Temp;
  // Bound before any faulty layer is installed, yet the faulty tests still see their opens
  // counted, so the service's calls reach whichever top file layer is current at call time.
  IFileManagerService& Files = GetFileManagerService();
};

// Converts the names from index From on to UTF-8 and sorts them, so that listing order does not
// matter; From lets a test skip entries that were in the array before the listing.
std::vector<std::string> Sorted(const TArray<FWideString>& Names, int32 From = 0) {
  std::vector<std::string> Result;
  for (int32 Index = From; Index < Names.Num(); ++Index) {
    Result.push_back(Utf8Text(Names[Index]));
  }
  std::sort(Result.begin(), Result.end());
  return Result;
}

// Bytes is const, so its data() cannot be written through; the copy gives SerializeBytes a
// writable buffer.
void WriteThrough(FArchive& Archive, const std::string& Bytes) {
  std::string Copy = Bytes;
  Archive.SerializeBytes(Copy.data(), static_cast<int64>(Copy.size()));
}

// Declines to go on after Limit reports.
class FCountingProgress : public ICopyProgress {
 public:
  explicit FCountingProgress(int32 InLimit) : Limit(InLimit) {}
  // Records each fraction and keeps going while fewer than Limit reports have been made: with
  // Limit 1 the first report already returns false, and with Limit 100 a copy that reports four
  // times never declines.
  bool ReportProgress(float Fraction) override {
    Last = Fraction;
    return ++Reports < Limit;
  }
  int32 Limit;
  int32 Reports = 0;
  // Starts at -1 so that a progress that was never called differs from one that reported 0.
  float Last = -1.0f;
};

}  // namespace

TEST_F(FileManagerServiceTest, ReadArchive) {
  WriteFileText(Temp / "f.bin", "0123456789");
  std::unique_ptr<FArchive> Reader = Files.OpenReadArchive(At("f.bin").Text());
  ASSERT_TRUE(Reader);
  EXPECT_EQ(Reader->GetTotalSize(), 10);
  // The display name is the path exactly as it was given to the open.
  EXPECT_EQ(Utf8Text(Reader->GetDisplayName()), (Temp / "f.bin").string());
  char Bytes[4] = {};
  Reader->SerializeBytes(Bytes, 4);
  EXPECT_EQ(std::string(Bytes, 4), "0123");

  // Capturing stdout shows that failed opens without FailIsFatal print nothing.
  testing::internal::CaptureStdout();
  EXPECT_FALSE(Files.OpenReadArchive(At("missing.bin").Text()));
  EXPECT_FALSE(Files.OpenReadArchive(At("").Text()));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(FileManagerServiceTest, WriteArchiveReplacesOrAppends) {
  WriteFileText(Temp / "f.bin", "old contents");
  // Opening without AppendToEnd truncates at once: the old text is gone before any byte is
  // written.
  std::unique_ptr<FArchive> Writer = Files.OpenWriteArchive(At("f.bin").Text(), 2);
  ASSERT_TRUE(Writer);
  EXPECT_EQ(ReadFileText(Temp / "f.bin"), "");
  WriteThrough(*Writer, "new");
  // Destroying the archive is what puts its buffered bytes on disk.
  Writer.reset();
  EXPECT_EQ(ReadFileText(Temp / "f.bin"), "new");

  Writer = Files.OpenWriteArchive(At("f.bin").Text(), EWriteFlags::AppendToEnd);
  ASSERT_TRUE(Writer);
  // Appending starts the position at the old length, 3 for "new", so two more bytes give "newer".
  EXPECT_EQ(Writer->GetPosition(), 3);
  WriteThrough(*Writer, "er");
  Writer.reset();
  EXPECT_EQ(ReadFileText(Temp / "f.bin"), "newer");
}

TEST_F(FileManagerServiceTest, WriteArchiveCreatesMissingFolders) {
  // Both separators appear in one name, so missing parent folders must be made whichever one is
  // used.
  std::unique_ptr<FArchive> Writer = Files.OpenWriteArchive(At("a/b\\c/f.bin").Text());
  ASSERT_TRUE(Writer);
  WriteThrough(*Writer, "x");
  Writer.reset();
  // '\\' separates on Windows only; elsewhere it is a byte of the folder's name.
  EXPECT_EQ(ReadFileText(Temp / (QUARNEL_PLATFORM_WINDOWS ? "a/b/c/f.bin" : "a/b\\c/f.bin")), "x");

  // The retry comes once: a second failed open gives null.
  FFaultyFileLayer Faulty(GetTopFileLayer());
  FScopedTopFileLayer Installed(Faulty);
  Faulty.Plan.FailOpenAt = 1;
  EXPECT_TRUE(Files.OpenWriteArchive(At("g.bin").Text()));
  EXPECT_EQ(Faulty.Plan.Opens, 2);
  // A path under a plain file can never be opened; the faulty layer counts this open and its one
  // retry, raising Opens from 2 to 4.
  WriteFileText(Temp / "plain.bin", "");
  EXPECT_FALSE(Files.OpenWriteArchive(At("plain.bin/x").Text()));
  EXPECT_EQ(Faulty.Plan.Opens, 4);
}

// Permission bits do not stop root: the refusal comes from the file layer.
TEST_F(FileManagerServiceTest, WriteArchiveRefusesReadOnlyFiles) {
  WriteFileText(Temp / "f.bin", "keep");
  ASSERT_TRUE(GetTopFileLayer().SetFileReadOnly(At("f.bin").Text(), true));
  EXPECT_TRUE(Files.IsFileReadOnly(At("f.bin").Text()));
  // Refused without touching the contents, unlike a plain open, which would have truncated them.
  EXPECT_FALSE(Files.OpenWriteArchive(At("f.bin").Text(), 2));
  EXPECT_EQ(ReadFileText(Temp / "f.bin"), "keep");

  // ClearReadOnly lets the open succeed and leaves the file no longer read-only.
  std::unique_ptr<FArchive> Writer =
      Files.OpenWriteArchive(At("f.bin").Text(), EWriteFlags::ClearReadOnly);
  ASSERT_TRUE(Writer);
  EXPECT_FALSE(Files.IsFileReadOnly(At("f.bin").Text()));
}

TEST_F(FileManagerServiceTest, FailIsFatal) {
  // EXPECT_EXIT runs the call in a child process; FailIsFatal turns the failed open into exit code
  // 1 with a message matched by the regex.
  EXPECT_EXIT(Files.OpenReadArchive(At("missing.bin").Text(), EReadFlags::FailIsFatal),
              testing::ExitedWithCode(1), "Failed to read file: .*missing\\.bin");
  std::filesystem::create_directory(Temp / "dir");
  // A folder cannot be opened for writing, which gives the create-file message.
  EXPECT_EXIT(Files.OpenWriteArchive(At("dir").Text(), EWriteFlags::FailIsFatal),
              testing::ExitedWithCode(1), "Failed to create file: .*dir");
}

TEST_F(FileManagerServiceTest, RemoveFile) {
  // Removing an absent file counts as success unless the second argument is true.
  EXPECT_TRUE(Files.RemoveFile(At("missing.bin").Text()));
  EXPECT_FALSE(Files.RemoveFile(At("missing.bin").Text(), true));

  std::unique_ptr<FArchive> Writer = Files.OpenWriteArchive(At("held.bin").Text());
  ASSERT_TRUE(Writer);
  // A file held open by a writer cannot be removed and stays present; once the writer is gone it
  // can be.
  EXPECT_FALSE(Files.RemoveFile(At("held.bin").Text()));
  EXPECT_TRUE(Files.IsFilePresent(At("held.bin").Text()));
  Writer.reset();
  EXPECT_TRUE(Files.RemoveFile(At("held.bin").Text()));
  EXPECT_FALSE(Files.IsFilePresent(At("held.bin").Text()));

  WriteFileText(Temp / "locked.bin", "");
  ASSERT_TRUE(GetTopFileLayer().SetFileReadOnly(At("locked.bin").Text(), true));
  EXPECT_FALSE(Files.RemoveFile(At("locked.bin").Text()));
  // With the third argument true a read-only file is removed, and it is really gone from disk.
  EXPECT_TRUE(Files.RemoveFile(At("locked.bin").Text(), true, true));
  EXPECT_FALSE(std::filesystem::exists(Temp / "locked.bin"));
}

TEST_F(FileManagerServiceTest, Folders) {
  WriteFileText(Temp / "f.bin", "");
  // An empty path counts as an existing folder.
  EXPECT_TRUE(Files.FolderExists(u""));
  EXPECT_FALSE(Files.FolderExists(At("f.bin").Text()));
  EXPECT_TRUE(Files.CreateFolder(At("one").Text()));
  // Without the second argument a missing parent makes creation fail; with it, creating the same
  // folder twice still succeeds.
  EXPECT_FALSE(Files.CreateFolder(At("x/y").Text()));
  EXPECT_TRUE(Files.CreateFolder(At("x/y").Text(), true));
  EXPECT_TRUE(Files.CreateFolder(At("x/y").Text(), true));
  WriteFileText(Temp / "x/y/f.bin", "");

  // A folder that is not empty is kept unless the third argument is true, which removes it with
  // its contents.
  EXPECT_FALSE(Files.RemoveFolder(At("x").Text()));
  EXPECT_TRUE(Files.FolderExists(At("x").Text()));
  EXPECT_TRUE(Files.RemoveFolder(At("x").Text(), false, true));
  EXPECT_FALSE(std::filesystem::exists(Temp / "x"));
  // An absent folder counts as removed.
  EXPECT_TRUE(Files.RemoveFolder(At("never-there").Text()));
}

TEST_F(FileManagerServiceTest, DuplicateFile) {
  WriteFileText(Temp / "source.bin", "source");
  // The destination folder "out" does not exist yet and is made on the way.
  EXPECT_EQ(Files.DuplicateFile(At("out/copy.bin").Text(), At("source.bin").Text()),
            ECopyOutcome::Succeeded);
  EXPECT_EQ(ReadFileText(Temp / "out/copy.bin"), "source");

  WriteFileText(Temp / "source.bin", "changed");
  // With the third argument false an existing destination is not overwritten and keeps its old
  // bytes.
  EXPECT_EQ(Files.DuplicateFile(At("out/copy.bin").Text(), At("source.bin").Text(), false),
            ECopyOutcome::Failed);
  EXPECT_EQ(ReadFileText(Temp / "out/copy.bin"), "source");

  ASSERT_TRUE(GetTopFileLayer().SetFileReadOnly(At("source.bin").Text(), true));
  // With the fifth argument true the copy keeps the source's read-only flag; copying over that
  // read-only destination then fails unless the fourth argument is true.
  EXPECT_EQ(Files.DuplicateFile(At("kept.bin").Text(), At("source.bin").Text(), true, false, true),
            ECopyOutcome::Succeeded);
  EXPECT_TRUE(Files.IsFileReadOnly(At("kept.bin").Text()));
  EXPECT_EQ(Files.DuplicateFile(At("kept.bin").Text(), At("source.bin").Text()),
            ECopyOutcome::Failed);
  EXPECT_EQ(Files.DuplicateFile(At("kept.bin").Text(), At("source.bin").Text(), true, true),
            ECopyOutcome::Succeeded);
}

// Opening the destination for writing would empty the source, however the same file is named.
TEST_F(FileManagerServiceTest, DuplicateFileOntoItselfFails) {
  WriteFileText(Temp / "f.bin", "precious");
  FWideString Upper = At("f.bin");
  // Length() - 5 indexes the 'f' of the five-character "f.bin", so Upper differs from the source
  // only in that letter's case.
  Upper[Upper.Length() - 5] = u'F';

  // Each destination spells the source differently: as itself, with changed case, through sub/..
  // where sub is never created, and with a doubled separator.
  std::vector<FWideString> Destinations = {At("f.bin"), Upper, At("sub/../f.bin"),
                                           WideText(Temp.Path().string() + "//f.bin")};
  // No relative path leads to another drive, as the temporary folder may be on Windows.
  FWideString Relative = At("f.bin");
  // Relative is rewritten in place, and only a successful rewrite adds it as a destination.
  if (MakeRelativePath(Relative, GetBaseFolder())) {
    Destinations.push_back(Relative);
  }
  // Links on Windows need a privilege, and mingw's C++ library cannot make them.
  if (!QUARNEL_PLATFORM_WINDOWS) {
    std::filesystem::create_symlink(Temp / "f.bin", Temp / "link.bin");
    Destinations.push_back(At("link.bin"));
  }
  for (const FWideString& Destination : Destinations) {
    SCOPED_TRACE(Utf8Text(Destination));
    // Each form is tried without and then with a progress callback, and after both attempts the
    // source must still read "precious".
    EXPECT_EQ(Files.DuplicateFile(Destination.Text(), At("f.bin").Text()), ECopyOutcome::Failed);
    FCountingProgress Progress(100);
    EXPECT_EQ(
        Files.DuplicateFile(Destination.Text(), At("f.bin").Text(), true, false, false, &Progress),
        ECopyOutcome::Failed);
    EXPECT_EQ(ReadFileText(Temp / "f.bin"), "precious");
  }
}

TEST_F(FileManagerServiceTest, DuplicateFileWithProgress) {
  const std::string Contents = PatternText(200000);
  WriteFileText(Temp / "source.bin", Contents);

  // Limit 100 is never reached, so this copy runs to the end.
  FCountingProgress Complete(100);
  EXPECT_EQ(Files.DuplicateFile(At("copy.bin").Text(), At("source.bin").Text(), true, false, false,
                                &Complete),
            ECopyOutcome::Succeeded);
  EXPECT_EQ(ReadFileText(Temp / "copy.bin"), Contents);
  EXPECT_EQ(Complete.Reports, 4);
  EXPECT_EQ(Complete.Last, 1.0f);

  // Limit 1 declines at the first report, giving Cancelled and leaving no destination file.
  FCountingProgress Declining(1);
  EXPECT_EQ(Files.DuplicateFile(At("cancelled.bin").Text(), At("source.bin").Text(), true, false,
                                false, &Declining),
            ECopyOutcome::Cancelled);
  EXPECT_FALSE(std::filesystem::exists(Temp / "cancelled.bin"));

  // A failed write leaves no partial copy behind.
  FFaultyFileLayer Faulty(GetTopFileLayer());
  FScopedTopFileLayer Installed(Faulty);
  // FailWriteAt 2 lets the first write through, so the failure comes after the copy has started
  // writing.
  Faulty.Plan.FailWriteAt = 2;
  FCountingProgress Failing(100);
  EXPECT_EQ(Files.DuplicateFile(At("failed.bin").Text(), At("source.bin").Text(), true, false,
                                false, &Failing),
            ECopyOutcome::Failed);
  EXPECT_FALSE(std::filesystem::exists(Temp / "failed.bin"));
}

TEST_F(FileManagerServiceTest, RelocateFile) {
  WriteFileText(Temp / "a.bin", "A");
  WriteFileText(Temp / "b.bin", "B");
  // With the sixth argument true the move is refused because b.bin already exists.
  EXPECT_FALSE(
      Files.RelocateFile(At("b.bin").Text(), At("a.bin").Text(), false, false, false, true));
  // With default arguments the existing b.bin is replaced by a.bin's contents, and a.bin is gone.
  EXPECT_TRUE(Files.RelocateFile(At("b.bin").Text(), At("a.bin").Text()));
  EXPECT_EQ(ReadFileText(Temp / "b.bin"), "A");
  EXPECT_FALSE(std::filesystem::exists(Temp / "a.bin"));
  // Missing folders on the way to the destination are created.
  EXPECT_TRUE(Files.RelocateFile(At("deep/er/c.bin").Text(), At("b.bin").Text()));
  EXPECT_EQ(ReadFileText(Temp / "deep/er/c.bin"), "A");
}

TEST_F(FileManagerServiceTest, ReplaceFile) {
  WriteFileText(Temp / "a.bin", "A");
  WriteFileText(Temp / "b.bin", "B");
  EXPECT_TRUE(Files.ReplaceFile(At("b.bin").Text(), At("a.bin").Text()));
  EXPECT_EQ(ReadFileText(Temp / "b.bin"), "A");
  EXPECT_FALSE(std::filesystem::exists(Temp / "a.bin"));
  // Unlike RelocateFile it creates no folders.
  EXPECT_FALSE(Files.ReplaceFile(At("deep/c.bin").Text(), At("b.bin").Text()));
  // The failed replace leaves the source b.bin untouched.
  EXPECT_EQ(ReadFileText(Temp / "b.bin"), "A");
}

// The one test that waits: ten retries half a second apart.
TEST_F(FileManagerServiceTest, RelocateFileRetriesBeforeGivingUp) {
  WriteFileText(Temp / "a.bin", "A");
  WriteFileText(Temp / "b.bin", "B");
  const auto Start = std::chrono::steady_clock::now();
  // With the third argument false the move fails against the existing b.bin, and the call returns
  // only after all its retries.
  EXPECT_FALSE(Files.RelocateFile(At("b.bin").Text(), At("a.bin").Text(), false));
  const double Seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
  // 4.9 rather than 5.0 leaves room for timer rounding across the ten waits.
  EXPECT_GE(Seconds, 4.9);
  EXPECT_EQ(ReadFileText(Temp / "b.bin"), "B");
  EXPECT_EQ(ReadFileText(Temp / "a.bin"), "A");
}

TEST_F(FileManagerServiceTest, ListFilesWithExtension) {
  // folder.txt is a folder with a matching name and txt is a file with no extension; neither may
  // count as a .txt file.
  std::filesystem::create_directories(Temp / "dir/folder.txt");
  WriteFileText(Temp / "dir/a.txt", "");
  WriteFileText(Temp / "dir/B.TXT", "");
  WriteFileText(Temp / "dir/c.bin", "");
  WriteFileText(Temp / "dir/txt", "");

  struct FCase {
    const TCHAR* Extension;
    std::vector<std::string> Expected;
  };
  // txt, .txt and *.txt select the same two files regardless of case; empty and null select every
  // file but not the folder; t* is matched against the whole name, so only txt fits.
  const FCase Cases[] = {
      {u"txt", {"B.TXT", "a.txt"}},
      {u".txt", {"B.TXT", "a.txt"}},
      {u"*.txt", {"B.TXT", "a.txt"}},
      {u"", {"B.TXT", "a.txt", "c.bin", "txt"}},
      {nullptr, {"B.TXT", "a.txt", "c.bin", "txt"}},
      {u"t*", {"txt"}},
  };
  for (const FCase& C : Cases) {
    SCOPED_TRACE(testing::Message() << "row " << (&C - Cases));
    TArray<FWideString> Found;
    // The folder is given with a trailing separator in the platform's own style.
    Files.ListFilesWithExtension(Found, At(QUARNEL_PLATFORM_WINDOWS ? "dir\\" : "dir/").Text(),
                                 C.Extension);
    EXPECT_EQ(Sorted(Found), C.Expected);
  }
  TArray<FWideString> Found;
  // Found stays empty after listing with a null folder and with an empty folder.
  Files.ListFilesWithExtension(Found, nullptr, u"txt");
  Files.ListFilesWithExtension(Found, u"", u"txt");
  EXPECT_EQ(Found.Num(), 0);
}

TEST_F(FileManagerServiceTest, ListEntriesAppendsBareNames) {
  std::filesystem::create_directories(Temp / "dir/sub");
  WriteFileText(Temp / "dir/a.bin", "");
  WriteFileText(Temp / "dir/noext", "");
  WriteFileText(Temp / "dir/sub/deep.bin", "");

  TArray<FWideString> Found;
  // The earlier entry shows that ListEntries appends to the array instead of clearing it.
  Found.Emplace(u"earlier");
  // *.* also matches noext, which has no dot; only files are asked for, so sub is left out, and
  // deep.bin is not listed because the listing does not descend.
  Files.ListEntries(Found, At("dir/*.*").Text(), true, false);
  ASSERT_GE(Found.Num(), 1);
  EXPECT_EQ(Utf8Text(Found[0]), "earlier");
  EXPECT_EQ(Sorted(Found, 1), (std::vector<std::string>{"a.bin", "noext"}));

  TArray<FWideString> Folders;
  Files.ListEntries(Folders, At(QUARNEL_PLATFORM_WINDOWS ? "dir\\*" : "dir/*").Text(), false, true);
  EXPECT_EQ(Sorted(Folders), (std::vector<std::string>{"sub"}));

  TArray<FWideString> Matching;
  // ? stands for one character and case is ignored, so a.bin matches but noext does not.
  Files.ListEntries(Matching, At("dir/?.BIN").Text(), true, true);
  EXPECT_EQ(Sorted(Matching), (std::vector<std::string>{"a.bin"}));
}

TEST(WildcardTest, Matches) {
  struct FCase {
    const TCHAR* Name;
    const TCHAR* Wildcard;
    bool bMatches;
  };
  const FCase Cases[] = {
      {u"abc", u"*", true},         {u"", u"*", true},
      {u"abc", u"a*c", true},       {u"ac", u"a*c", true},
      {u"abc", u"a?c", true},       {u"ac", u"a?c", true},
      {u"abbc", u"a?c", false},     {u"ABC", u"abc", true},
      {u"abc", u"ab", false},       {u"ab", u"abc", false},
      {u"a.txt", u"*.TXT", true},   {u"atxt", u"*.txt", false},
      {u"abba", u"ab*ba", true},    {u"aba", u"ab*ba", false},
      {u"x.tar.gz", u"*.gz", true}, {u"abcdef", u"a*c*f", true},
      {u"abcdef", u"a*x*f", false}, {u"\u00e9", u"\u00c9", false},
      {u"abc", u"", false},         {u"", u"", true},
      {u"ab", u"??", true},         {u"", u"??", true},
      {u"abc", u"??", false},
  };
  for (const FCase& C : Cases) {
    SCOPED_TRACE(testing::Message() << "row " << (&C - Cases));
    EXPECT_EQ(MatchesWildcard(C.Name, C.Wildcard), C.bMatches);
  }
}

TEST_F(FileManagerServiceTest, ListEntriesRecursively) {
  std::filesystem::create_directories(Temp / "start/sub/deeper");
  WriteFileText(Temp / "start/a.txt", "");
  WriteFileText(Temp / "start/skip.bin", "");
  WriteFileText(Temp / "start/sub/b.txt", "");
  WriteFileText(Temp / "start/sub/deeper/c.txt", "");
  // Links on Windows need a privilege, and mingw's C++ library cannot make them.
  const bool bLinked = !QUARNEL_PLATFORM_WINDOWS;
  if (bLinked) {
    // The link points back up to start, forming a loop inside the tree being walked.
    std::filesystem::create_directory_symlink(Temp / "start", Temp / "start/sub/up");
  }
  const std::string Start = (Temp / "start").string();

  TArray<FWideString> Found;
  // With the sixth argument true the array is cleared first, so "cleared" is gone and exactly
  // three paths remain.
  Found.Emplace(u"cleared");
  // Full paths come back; skip.bin fails *.txt and folders are not asked for.
  Files.ListEntriesRecursively(Found, WideText(Start).Text(), u"*.txt", true, false, true);
  ASSERT_EQ(Found.Num(), 3);
  // Depth first: a folder's own matches come before those below it.
  EXPECT_EQ(Utf8Text(Found[0]), Start + "/a.txt");
  EXPECT_EQ(Utf8Text(Found[1]), Start + "/sub/b.txt");
  EXPECT_EQ(Utf8Text(Found[2]), Start + "/sub/deeper/c.txt");

  // With the sixth argument false the list is appended to: the three files stay, then sub and
  // deeper follow, plus the link when it exists, giving 5 or 6; the count shows the link is listed
  // but not walked into.
  Files.ListEntriesRecursively(Found, WideText(Start).Text(), u"*", false, true, false);
  EXPECT_EQ(Found.Num(), bLinked ? 6 : 5);
}

TEST_F(FileManagerServiceTest, Times) {
  // -1 is the answer for a missing file.
  EXPECT_EQ(Files.SecondsSinceModified(At("missing.bin").Text()), -1.0);
  EXPECT_FALSE(Files.SetModifiedTime(At("missing.bin").Text(), FDateTicks::UtcNow()));

  WriteFileText(Temp / "f.bin", "");
  EXPECT_LT(Files.SecondsSinceModified(At("f.bin").Text()), 60.0);
  // A fixed past time; reading it back gives the same ticks.
  const FDateTicks Time = FDateTicks::FromCalendar(2020, 1, 2, 3, 4, 5);
  EXPECT_TRUE(Files.SetModifiedTime(At("f.bin").Text(), Time));
  EXPECT_EQ(Files.GetModifiedTime(At("f.bin").Text()), Time);
  // More than 100 million seconds have passed since the set time, so the age is measured from that
  // time rather than from the write.
  EXPECT_GT(Files.SecondsSinceModified(At("f.bin").Text()), 100'000'000.0);
}

TEST_F(FileManagerServiceTest, MakeRelativeToBase) {
  // Appending directly to GetBaseFolder relies on the base folder ending with a separator.
  FWideString Below(GetBaseFolder());
  Below += u"x/y.bin";
  EXPECT_EQ(Utf8Text(Files.MakeRelativeToBase(Below.Text())), "x/y.bin");
  // A path that is already relative comes back unchanged.
  EXPECT_EQ(Utf8Text(Files.MakeRelativeToBase(u"plain/a.bin")), "plain/a.bin");
}
