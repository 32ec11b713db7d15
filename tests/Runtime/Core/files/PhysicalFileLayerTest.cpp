// The physical layer's behaviour that every system shares; what only one system has is tested
// beside its own sources' tests, in Posix/ and Windows/.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "FileContents.h"
#include "PhysicalFileLayerFixture.h"
#include "PlatformSetup.h"
#include "files/LastErrorCode.h"
#include "paths/Paths.h"

namespace {

// Gathers each visited entry as UTF-8 text, with " [folder]" added for folders, and passes
// VisitFolder's own result out through bResult, since an empty list alone cannot tell an empty
// folder from a missing one.
std::vector<std::string> VisitNames(IPlatformFileLayer& Layer, const FWideString& Folder,
                                    bool& bResult) {
  std::vector<std::string> Names;
  // Returning true asks for every entry, so the list is complete.
  bResult = Layer.VisitFolder(Folder.Text(), [&](const TCHAR* Path, bool bIsFolder) {
    Names.push_back(Utf8Text(Path) + (bIsFolder ? " [folder]" : ""));
    return true;
  });
  // Sorting makes the comparison independent of the order in which the layer lists entries.
  std::sort(Names.begin(), Names.end());
  return Names;
}

}  // namespace

TEST_F(PhysicalFileLayerTest, FileAndFolderQueries) {
  WriteFileText(Temp / "file.bin", "12345");
  std::filesystem::create_directory(Temp / "dir");

  // An empty or null path is taken as an existing folder.
  EXPECT_TRUE(Layer.FolderExists(u""));
  EXPECT_TRUE(Layer.FolderExists(nullptr));
  EXPECT_TRUE(Layer.FolderExists(At("dir").Text()));
  // A trailing separator still names the same folder.
  EXPECT_TRUE(Layer.FolderExists(At("dir/").Text()));
  EXPECT_FALSE(Layer.FolderExists(At("file.bin").Text()));
  EXPECT_FALSE(Layer.FolderExists(At("missing").Text()));

  EXPECT_TRUE(Layer.IsFilePresent(At("file.bin").Text()));
  EXPECT_FALSE(Layer.IsFilePresent(At("dir").Text()));
  EXPECT_FALSE(Layer.IsFilePresent(At("missing").Text()));

  // A folder and a missing name both give -1, so -1 alone cannot tell them apart.
  EXPECT_EQ(Layer.QueryFileSize(At("file.bin").Text()), 5);
  EXPECT_EQ(Layer.QueryFileSize(At("dir").Text()), -1);
  EXPECT_EQ(Layer.QueryFileSize(At("missing").Text()), -1);

  // One call gives what the separate queries give, with the same -1 size for folders.
  const FEntryInfo File = Layer.QueryEntryInfo(At("file.bin").Text());
  EXPECT_TRUE(File.bIsValid);
  EXPECT_FALSE(File.bIsFolder);
  EXPECT_EQ(File.Size, 5);
  EXPECT_TRUE(File.ModifiedAt.IsKnown());
  const FEntryInfo Folder = Layer.QueryEntryInfo(At("dir").Text());
  EXPECT_TRUE(Folder.bIsValid && Folder.bIsFolder);
  EXPECT_EQ(Folder.Size, -1);
  // Nothing is found, so every flag stays false and the time stays unknown.
  const FEntryInfo Missing = Layer.QueryEntryInfo(At("missing").Text());
  EXPECT_FALSE(Missing.bIsValid || Missing.bIsFolder || Missing.bIsReadOnly);
  EXPECT_EQ(Missing.Size, -1);
  EXPECT_FALSE(Missing.ModifiedAt.IsKnown());
}

TEST_F(PhysicalFileLayerTest, CreatingFolders) {
  WriteFileText(Temp / "file.bin", "x");
  std::filesystem::create_directory(Temp / "out");

  // Success when the name is already taken, even by a file, so the result alone does not prove a
  // folder exists; a missing parent fails.
  EXPECT_TRUE(Layer.CreateOneFolder(At("out").Text()));
  EXPECT_TRUE(Layer.CreateOneFolder(At("file.bin").Text()));
  EXPECT_FALSE(Layer.CreateOneFolder(At("missing/child").Text()));

  // Every missing folder on the way is made.
  EXPECT_TRUE(Layer.CreateFolderTree(At("out/a/b/c").Text()));
  EXPECT_TRUE(std::filesystem::is_directory(Temp / "out/a/b/c"));
  // Asked again for a tree that is already there, spelled with '\\' and a trailing separator, it
  // still succeeds.
  EXPECT_TRUE(Layer.CreateFolderTree(At("out\\a\\b\\c\\").Text()));
  // A file in the way cannot become a folder.
  EXPECT_FALSE(Layer.CreateFolderTree(At("file.bin/sub").Text()));

  // Only the empty innermost folder goes; out/a still holds b, so it is refused.
  EXPECT_TRUE(Layer.RemoveOneFolder(At("out/a/b/c").Text()));
  EXPECT_FALSE(std::filesystem::exists(Temp / "out/a/b/c"));
  EXPECT_FALSE(Layer.RemoveOneFolder(At("out/a").Text()));
  // A folder that was never there counts as removed.
  EXPECT_TRUE(Layer.RemoveOneFolder(At("never-there").Text()));
}

TEST_F(PhysicalFileLayerTest, WriteTruncatesOrAppends) {
  WriteFileText(Temp / "f.bin", "old contents");

  // Opened with the second argument false, the old contents are dropped at once, so the length is
  // 0 before any write.
  std::unique_ptr<IOpenFile> Truncated = Layer.OpenForWrite(At("f.bin").Text(), false, false);
  ASSERT_TRUE(Truncated);
  EXPECT_EQ(Truncated->FileLength(), 0);
  EXPECT_TRUE(Truncated->WriteBytes(reinterpret_cast<const uint8*>("new"), 3));
  EXPECT_EQ(Truncated->FileLength(), 3);
  // Closing the file first lets ReadFileText see the written bytes.
  Truncated.reset();
  EXPECT_EQ(ReadFileText(Temp / "f.bin"), "new");

  // Opened with the second argument true, the old length stays and the position starts at the end,
  // 3, so "er" makes "newer", length 5.
  std::unique_ptr<IOpenFile> Appended = Layer.OpenForWrite(At("f.bin").Text(), true, false);
  ASSERT_TRUE(Appended);
  EXPECT_EQ(Appended->FileLength(), 3);
  EXPECT_EQ(Appended->FilePosition(), 3);
  EXPECT_TRUE(Appended->WriteBytes(reinterpret_cast<const uint8*>("er"), 2));
  EXPECT_EQ(Appended->FileLength(), 5);
  Appended.reset();
  EXPECT_EQ(ReadFileText(Temp / "f.bin"), "newer");
}

TEST_F(PhysicalFileLayerTest, ReadsAtTheTrackedPosition) {
  const std::string Contents = PatternText(100);
  WriteFileText(Temp / "f.bin", Contents);
  std::unique_ptr<IOpenFile> File = Layer.OpenForRead(At("f.bin").Text(), false);
  ASSERT_TRUE(File);
  EXPECT_EQ(File->FileLength(), 100);

  uint8 Bytes[10] = {};
  EXPECT_TRUE(File->SetPosition(40));
  EXPECT_TRUE(File->ReadBytes(Bytes, 10));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(Bytes), 10), Contents.substr(40, 10));
  // The position moves by what was read: 40 + 10 = 50.
  EXPECT_EQ(File->FilePosition(), 50);
  // A read of zero bytes succeeds.
  EXPECT_TRUE(File->ReadBytes(Bytes, 0));

  // Past the end: false, with the position advanced by what was read.
  EXPECT_TRUE(File->SetPosition(95));
  // From 95 only 5 of the 10 bytes remain, 100 - 95 = 5, so the call fails, but those 5 bytes are
  // still filled in.
  EXPECT_FALSE(File->ReadBytes(Bytes, 10));
  EXPECT_EQ(File->FilePosition(), 100);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(Bytes), 5), Contents.substr(95, 5));

  // The offset counts back from the length: 100 - 3 = 97.
  EXPECT_TRUE(File->SetPositionFromEnd(-3));
  EXPECT_EQ(File->FilePosition(), 97);
  // Seeking past the end is allowed; only the read that follows fails.
  EXPECT_TRUE(File->SetPosition(500));
  EXPECT_FALSE(File->ReadBytes(Bytes, 1));
}

TEST_F(PhysicalFileLayerTest, CutToLength) {
  WriteFileText(Temp / "f.bin", PatternText(100));
  // Opened in append mode, the position starts at 100.
  std::unique_ptr<IOpenFile> File = Layer.OpenForWrite(At("f.bin").Text(), true, true);
  ASSERT_TRUE(File);
  // The cut to 30 bytes also pulls the position back from 100 to the new end, 30.
  EXPECT_TRUE(File->CutToLength(30));
  EXPECT_EQ(File->FileLength(), 30);
  EXPECT_EQ(File->FilePosition(), 30);
  EXPECT_TRUE(File->FlushToDisk());
  File.reset();
  EXPECT_EQ(ReadFileText(Temp / "f.bin"), PatternText(30));
}

TEST_F(PhysicalFileLayerTest, OpenRefusals) {
  std::filesystem::create_directory(Temp / "dir");
  // A folder opens neither for reading nor for writing, and a write open makes no missing parent
  // folders.
  EXPECT_FALSE(Layer.OpenForRead(At("dir").Text(), false));
  EXPECT_FALSE(Layer.OpenForRead(At("missing").Text(), false));
  EXPECT_FALSE(Layer.OpenForWrite(At("dir").Text(), false, false));
  EXPECT_FALSE(Layer.OpenForWrite(At("no/such/folder/f.bin").Text(), false, false));
}

// Permission bits do not stop root, so these check that the layer itself keeps read-only files.
TEST_F(PhysicalFileLayerTest, ReadOnlyFilesAreKept) {
  WriteFileText(Temp / "f.bin", "keep");
  EXPECT_FALSE(Layer.IsFileReadOnly(At("f.bin").Text()));
  EXPECT_TRUE(Layer.SetFileReadOnly(At("f.bin").Text(), true));
  EXPECT_TRUE(Layer.IsFileReadOnly(At("f.bin").Text()));
  EXPECT_TRUE(Layer.QueryEntryInfo(At("f.bin").Text()).bIsReadOnly);
  // Marking a file read-only clears its owner-write permission bit as std::filesystem reports it.
  EXPECT_EQ(
      std::filesystem::status(Temp / "f.bin").permissions() & std::filesystem::perms::owner_write,
      std::filesystem::perms::none);

  // A read-only file can be neither opened for writing nor deleted, and its contents stay as they
  // were.
  EXPECT_FALSE(Layer.OpenForWrite(At("f.bin").Text(), false, false));
  EXPECT_FALSE(Layer.DeleteOneFile(At("f.bin").Text()));
  EXPECT_EQ(ReadFileText(Temp / "f.bin"), "keep");

  EXPECT_TRUE(Layer.SetFileReadOnly(At("f.bin").Text(), false));
  EXPECT_FALSE(Layer.IsFileReadOnly(At("f.bin").Text()));
  EXPECT_TRUE(Layer.DeleteOneFile(At("f.bin").Text()));
  // Once deleted, the name is no longer read-only, and marking a missing file fails.
  EXPECT_FALSE(Layer.IsFileReadOnly(At("f.bin").Text()));
  EXPECT_FALSE(Layer.SetFileReadOnly(At("f.bin").Text(), true));
}

TEST_F(PhysicalFileLayerTest, FileOpenForWritingRefusesDeletion) {
  // The write open creates f.bin, which did not exist.
  std::unique_ptr<IOpenFile> Writer = Layer.OpenForWrite(At("f.bin").Text(), false, false);
  ASSERT_TRUE(Writer);

  // While a writer holds the file, deletion is refused; once the writer closes, deletion works,
  // and a second delete fails because the file is gone.
  EXPECT_FALSE(Layer.DeleteOneFile(At("f.bin").Text()));
  EXPECT_TRUE(std::filesystem::exists(Temp / "f.bin"));

  Writer.reset();
  EXPECT_TRUE(Layer.DeleteOneFile(At("f.bin").Text()));
  EXPECT_FALSE(Layer.DeleteOneFile(At("f.bin").Text()));
}

TEST_F(PhysicalFileLayerTest, MoveNeverReplaces) {
  WriteFileText(Temp / "a.bin", "A");
  WriteFileText(Temp / "b.bin", "B");

  // The destination comes first and the source second; a taken destination fails and leaves both
  // files as they were.
  EXPECT_FALSE(Layer.MoveOneFile(At("b.bin").Text(), At("a.bin").Text()));
  EXPECT_EQ(ReadFileText(Temp / "a.bin"), "A");
  EXPECT_EQ(ReadFileText(Temp / "b.bin"), "B");

  // c.bin is free, so a.bin moves there; afterwards a.bin is gone, so moving it again fails.
  EXPECT_TRUE(Layer.MoveOneFile(At("c.bin").Text(), At("a.bin").Text()));
  EXPECT_FALSE(std::filesystem::exists(Temp / "a.bin"));
  EXPECT_EQ(ReadFileText(Temp / "c.bin"), "A");
  EXPECT_FALSE(Layer.MoveOneFile(At("d.bin").Text(), At("a.bin").Text()));
}

TEST_F(PhysicalFileLayerTest, ReplaceTakesTheDestinationsPlace) {
  WriteFileText(Temp / "new.bin", "N");
  WriteFileText(Temp / "old.bin", "O");
  // The destination comes first: old.bin takes new.bin's contents and new.bin is gone.
  EXPECT_TRUE(Layer.ReplaceOneFile(At("old.bin").Text(), At("new.bin").Text()));
  EXPECT_EQ(ReadFileText(Temp / "old.bin"), "N");
  EXPECT_FALSE(std::filesystem::exists(Temp / "new.bin"));
  // A missing destination is simply taken; a missing source fails.
  EXPECT_TRUE(Layer.ReplaceOneFile(At("fresh.bin").Text(), At("old.bin").Text()));
  EXPECT_EQ(ReadFileText(Temp / "fresh.bin"), "N");
  // old.bin was used up by the step before, so the source is now missing.
  EXPECT_FALSE(Layer.ReplaceOneFile(At("fresh.bin").Text(), At("old.bin").Text()));
}

TEST_F(PhysicalFileLayerTest, ReplaceRefusesWhatTheLayerProtects) {
  std::filesystem::create_directory(Temp / "folder");
  WriteFileText(Temp / "locked.bin", "L");
  ASSERT_TRUE(Layer.SetFileReadOnly(At("locked.bin").Text(), true));
  std::unique_ptr<IOpenFile> Writer = Layer.OpenForWrite(At("held.bin").Text(), false, false);
  ASSERT_TRUE(Writer);

  // Each of the three destinations is refused for its own reason: a folder, a read-only file, and
  // a file an open writer holds.
  for (const char* Destination : {"folder", "locked.bin", "held.bin"}) {
    SCOPED_TRACE(Destination);
    // new.bin is written again in each round, so every case starts from the same source, and a
    // refused replace leaves that source in place.
    WriteFileText(Temp / "new.bin", "N");
    EXPECT_FALSE(Layer.ReplaceOneFile(At(Destination).Text(), At("new.bin").Text()));
    EXPECT_EQ(ReadFileText(Temp / "new.bin"), "N");
  }
  EXPECT_TRUE(std::filesystem::is_directory(Temp / "folder"));
  EXPECT_EQ(ReadFileText(Temp / "locked.bin"), "L");
  Writer.reset();
  // With the writer closed, the same replace succeeds.
  EXPECT_TRUE(Layer.ReplaceOneFile(At("held.bin").Text(), At("new.bin").Text()));
  // Clears read-only again, so no read-only file stays in the fixture's folder when the test ends.
  Layer.SetFileReadOnly(At("locked.bin").Text(), false);
}

// A file open for reading is replaced where the system allows it, and its reader goes on reading
// what it opened; Windows replaces no open file, so there the replacement waits for the reader.
TEST_F(PhysicalFileLayerTest, ReplacingAFileOpenForReading) {
  struct FCase {
    const char* Name;
    std::unique_ptr<IOpenFile> (*Open)(IPlatformFileLayer& Layer, const TCHAR* Path);
  };
  // The lambdas capture nothing, so each one converts to the plain function pointer in FCase.
  const FCase Cases[] = {
      {"read", [](IPlatformFileLayer& L, const TCHAR* Path) { return L.OpenForRead(Path); }},
      {"read, sharing writing",
       [](IPlatformFileLayer& L, const TCHAR* Path) { return L.OpenForRead(Path, true); }},
      {"read unbuffered",
       [](IPlatformFileLayer& L, const TCHAR* Path) { return L.OpenForReadUnbuffered(Path); }},
  };
  for (const FCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    WriteFileText(Temp / "in.bin", "old");
    WriteFileText(Temp / "new.bin", "new");
    std::unique_ptr<IOpenFile> Reader = C.Open(Layer, At("in.bin").Text());
    ASSERT_TRUE(Reader);
    // Only on POSIX does the replace succeed while the reader is open.
    const bool bReplacedWhileOpen = Layer.ReplaceOneFile(At("in.bin").Text(), At("new.bin").Text());
    EXPECT_EQ(bReplacedWhileOpen, QUARNEL_PLATFORM_POSIX != 0);
    uint8 Bytes[3] = {};
    // Either way the reader still reads the "old" it opened.
    EXPECT_TRUE(Reader->ReadBytes(Bytes, 3));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(Bytes), 3), "old");
    Reader.reset();
    // Where the first replace failed, it is tried again after the reader closes; both ways end
    // with "new".
    EXPECT_TRUE(bReplacedWhileOpen ||
                Layer.ReplaceOneFile(At("in.bin").Text(), At("new.bin").Text()));
    EXPECT_EQ(ReadFileText(Temp / "in.bin"), "new");
  }
}

// Nothing already at the name is ever opened or emptied.
TEST_F(PhysicalFileLayerTest, CreateNewFileTakesOnlyAFreeName) {
  WriteFileText(Temp / "target.bin", "target");
  struct FCase {
    const char* Name;
    void (*Plant)(const std::filesystem::path& At, const std::filesystem::path& Target);
  };
  const FCase Cases[] = {
      {"a file", [](const auto& At, const auto&) { WriteFileText(At, "planted"); }},
      {"a folder", [](const auto& At, const auto&) { std::filesystem::create_directory(At); }},
  };
  for (const FCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    const std::filesystem::path At = Temp / "staged.tmp";
    C.Plant(At, Temp / "target.bin");
    // Whether a file or a folder is already there, the create fails with a last error the layer
    // counts as an entry-exists code, and the target file is left untouched.
    EXPECT_FALSE(Layer.CreateNewFile(WideText(At.string()).Text()));
    EXPECT_TRUE(IsEntryExistsCode(GetLastErrorCode()));
    EXPECT_EQ(ReadFileText(Temp / "target.bin"), "target");
    // Removing what was planted leaves the name free for the next case.
    std::filesystem::remove(At);
  }

  // At a free name the create succeeds and gives a file open for writing.
  std::unique_ptr<IOpenFile> File = Layer.CreateNewFile(At("staged.tmp").Text());
  ASSERT_TRUE(File);
  EXPECT_TRUE(File->WriteBytes(reinterpret_cast<const uint8*>("new"), 3));
  File.reset();
  EXPECT_EQ(ReadFileText(Temp / "staged.tmp"), "new");
  // A missing parent folder fails with an error other than entry-exists, so a caller can tell a
  // taken name from other failures.
  EXPECT_FALSE(Layer.CreateNewFile(At("no/such/folder/f.bin").Text()));
  EXPECT_FALSE(IsEntryExistsCode(GetLastErrorCode()));
}

TEST_F(PhysicalFileLayerTest, FlushFolderToDisk) {
  WriteFileText(Temp / "f.bin", "f");
  // The fixture's folder and an empty path both flush; a missing name and a file fail.
  EXPECT_TRUE(Layer.FlushFolderToDisk(WideText(Temp.Path().string()).Text()));
  EXPECT_TRUE(Layer.FlushFolderToDisk(u""));
  EXPECT_FALSE(Layer.FlushFolderToDisk(At("missing").Text()));
  EXPECT_FALSE(Layer.FlushFolderToDisk(At("f.bin").Text()));
}

TEST_F(PhysicalFileLayerTest, VisitFolderEntries) {
  bool bResult = true;
  // A missing folder gives no entries and false; an empty folder gives no entries and true, so
  // only bResult tells them apart.
  EXPECT_TRUE(VisitNames(Layer, At("missing"), bResult).empty());
  EXPECT_FALSE(bResult);

  std::filesystem::create_directory(Temp / "empty");
  EXPECT_TRUE(VisitNames(Layer, At("empty"), bResult).empty());
  EXPECT_TRUE(bResult);

  std::filesystem::create_directories(Temp / "dir/sub");
  // A name starting with '.' is listed like any other.
  WriteFileText(Temp / "dir/.hidden", "");
  WriteFileText(Temp / "dir/a.bin", "");
  const std::string Dir = (Temp / "dir").string();
  // Each path is the folder and the name joined by '/', and only sub is marked as a folder.
  EXPECT_EQ(VisitNames(Layer, WideText(Dir), bResult),
            (std::vector<std::string>{Dir + "/.hidden", Dir + "/a.bin", Dir + "/sub [folder]"}));
  EXPECT_TRUE(bResult);
  // Paths are the folder text as given, joined.
  EXPECT_EQ(VisitNames(Layer, WideText(Dir + "/"), bResult).front(), Dir + "/.hidden");

  // A callback that returns false stops the visit after the first entry, and VisitFolder then
  // returns false.
  int32 Calls = 0;
  EXPECT_FALSE(Layer.VisitFolder(WideText(Dir).Text(), [&](const TCHAR*, bool) {
    ++Calls;
    return false;
  }));
  EXPECT_EQ(Calls, 1);

  std::vector<std::string> Sizes;
  // Folders show a size of -1, and the two empty files show 0.
  EXPECT_TRUE(Layer.VisitFolderWithInfo(
      WideText(Dir).Text(), [&](const TCHAR* Path, const FEntryInfo& Info) {
        Sizes.push_back(Utf8Text(NamePart(Path)) + "=" + std::to_string(Info.Size));
        // Returning bIsValid keeps the visit going while each entry's info is valid; every entry
        // here is valid, so the result is true.
        return Info.bIsValid;
      }));
  std::sort(Sizes.begin(), Sizes.end());
  EXPECT_EQ(Sizes, (std::vector<std::string>{".hidden=0", "a.bin=0", "sub=-1"}));
}

TEST_F(PhysicalFileLayerTest, ModifiedTime) {
  WriteFileText(Temp / "f.bin", "x");
  const FDateTicks Time = FDateTicks::FromCalendar(2021, 6, 15, 8, 30, 45);
  // The result of setting the time is not checked; reading the time back is the check.
  Layer.SetModifiedTime(At("f.bin").Text(), Time);
  EXPECT_EQ(Layer.GetModifiedTime(At("f.bin").Text()).Ticks, Time.Ticks);
  // QueryEntryInfo reports the same ticks that were set.
  EXPECT_EQ(Layer.QueryEntryInfo(At("f.bin").Text()).ModifiedAt.Ticks, Time.Ticks);
  EXPECT_TRUE(Layer.GetAccessedTime(At("f.bin").Text()).IsKnown());
  EXPECT_FALSE(Layer.GetModifiedTime(At("missing").Text()).IsKnown());

  FDateTicks TimeA;
  // TimeB starts at 1 tick, so finding it unknown afterwards shows that the pair query overwrote
  // it for the missing path.
  FDateTicks TimeB{1};
  Layer.GetModifiedTimePair(At("f.bin").Text(), At("missing").Text(), TimeA, TimeB);
  EXPECT_EQ(TimeA.Ticks, Time.Ticks);
  EXPECT_FALSE(TimeB.IsKnown());
}

// What cannot be opened comes back as the full path, in '/' form.
TEST_F(PhysicalFileLayerTest, PathAsStoredOfAMissingFile) {
  // The doubled separator is collapsed, and generic_string gives the expected path in '/' form.
  EXPECT_EQ(Utf8Text(Layer.GetPathAsStored(WideText(Temp.Path().string() + "//missing").Text())),
            (Temp.Path() / "missing").generic_string());
}

TEST_F(PhysicalFileLayerTest, MappedRegions) {
  const std::string Contents = PatternText(200000);
  WriteFileText(Temp / "f.bin", Contents);
  WriteFileText(Temp / "empty.bin", "");
  // Neither an empty file nor a missing one can be mapped.
  EXPECT_FALSE(Layer.OpenMapped(At("empty.bin").Text()));
  EXPECT_FALSE(Layer.OpenMapped(At("missing").Text()));

  std::unique_ptr<IMappedFile> Mapped = Layer.OpenMapped(At("f.bin").Text());
  ASSERT_TRUE(Mapped);
  EXPECT_EQ(Mapped->GetFileSize(), 200000);
  struct FCase {
    int64 Offset;
    int64 Length;
    int64 ExpectedLength;
  };
  // Each row is an offset, the length asked for, and the length expected; from 199990 only 200000
  // - 199990 = 10 bytes remain, so the region is cut to 10; the last row spans offsets 65535 and
  // 65536.
  const FCase Cases[] = {{0, 10, 10}, {70000, 100, 100}, {199990, 100, 10}, {65535, 2, 2}};
  for (const FCase& C : Cases) {
    // The row number is the element's distance from the start of the array.
    SCOPED_TRACE(testing::Message() << "row " << (&C - Cases));
    std::unique_ptr<IMappedRegion> Region = Mapped->MapRegion(C.Offset, C.Length);
    ASSERT_TRUE(Region);
    ASSERT_EQ(Region->GetLength(), C.ExpectedLength);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(Region->GetData()), C.ExpectedLength),
              Contents.substr(C.Offset, C.ExpectedLength));
  }
  // An offset at the file's size, or below zero, maps nothing.
  EXPECT_FALSE(Mapped->MapRegion(200000, 1));
  EXPECT_FALSE(Mapped->MapRegion(-1, 1));
}

namespace {

// Builds a way of names from UTF-16 literals; an empty list gives an empty way.
TArray<FWideString> Names(std::initializer_list<const char16_t*> Texts) {
  TArray<FWideString> Result;
  for (const char16_t* Text : Texts) {
    Result.Emplace(Text);
  }
  return Result;
}

// Reads FileLength bytes from the current position, so it gives the whole file only when the file
// is at position 0, as it is after a fresh open.
std::string ReadAll(IOpenFile& File) {
  std::string Bytes(static_cast<size_t>(File.FileLength()), '\0');
  EXPECT_TRUE(File.ReadBytes(reinterpret_cast<uint8*>(Bytes.data()), File.FileLength()));
  return Bytes;
}

}  // namespace

// Names in an open folder: one name each, what it is told by the listing, and the same rules as
// the path operations for what is created, renamed and removed.
TEST_F(PhysicalFileLayerTest, NamesInAnOpenFolder) {
  std::filesystem::create_directories(Temp / "dir/sub/deeper");
  WriteFileText(Temp / "dir/file.bin", "bytes");
  const std::unique_ptr<IOpenFolder> Folder = Layer.OpenFolder(At("dir").Text());
  ASSERT_TRUE(Folder);

  std::vector<std::string> Listed;
  // VisitFolderAt passes bare names, not paths, together with each entry's kind.
  EXPECT_TRUE(Layer.VisitFolderAt(*Folder, [&](const TCHAR* Name, EEntryKind Kind) {
    Listed.push_back(Utf8Text(Name) + (Kind == EEntryKind::Folder ? "/" : ""));
    return true;
  }));
  std::sort(Listed.begin(), Listed.end());
  // sub/deeper is not listed, so the visit does not go below the open folder.
  EXPECT_EQ(Listed, (std::vector<std::string>{"file.bin", "sub/"}));

  struct FCase {
    TArray<FWideString> Way;
    bool bOpens;
  };
  // An empty way opens the folder itself; each element must be a single existing folder name, so a
  // file, a missing name, "..", ".", "" and a name holding '/' are all refused.
  const FCase Cases[] = {
      {Names({}), true},
      {Names({u"sub"}), true},
      {Names({u"sub", u"deeper"}), true},
      {Names({u"file.bin"}), false},
      {Names({u"missing"}), false},
      {Names({u"sub", u".."}), false},
      {Names({u"."}), false},
      {Names({u""}), false},
      {Names({u"sub/deeper"}), false},
  };
  for (const FCase& C : Cases) {
    SCOPED_TRACE(testing::Message() << "row " << (&C - Cases));
    EXPECT_EQ(Layer.OpenFolderAt(*Folder, C.Way) != nullptr, C.bOpens);
  }

  // Making a folder that already exists succeeds; ".." is refused.
  EXPECT_TRUE(Layer.CreateFolderAt(*Folder, u"new"));
  EXPECT_TRUE(Layer.CreateFolderAt(*Folder, u"new"));
  EXPECT_TRUE(std::filesystem::is_directory(Temp / "dir/new"));
  EXPECT_FALSE(Layer.CreateFolderAt(*Folder, u".."));

  std::unique_ptr<IOpenFile> Read = Layer.OpenForReadAt(*Folder, u"file.bin");
  ASSERT_TRUE(Read);
  EXPECT_EQ(ReadAll(*Read), "bytes");
  Read.reset();
  // A folder cannot be opened for reading.
  EXPECT_FALSE(Layer.OpenForReadAt(*Folder, u"sub"));

  // A new file, put in place without replacing, then over an existing one.
  for (const char16_t* Staged : {u"first.tmp", u"second.tmp"}) {
    std::unique_ptr<IOpenFile> File = Layer.CreateNewFileAt(*Folder, Staged);
    ASSERT_TRUE(File);
    // Two bytes are written from the name's text, so each staged file is 2 bytes long; the file
    // closes at the end of each pass.
    EXPECT_TRUE(File->WriteBytes(reinterpret_cast<const uint8*>(Staged), 2));
  }
  // A name that is already taken is refused with an entry-exists error.
  EXPECT_FALSE(Layer.CreateNewFileAt(*Folder, u"first.tmp"));
  EXPECT_TRUE(IsEntryExistsCode(GetLastErrorCode()));
  // PlaceFileAt takes the destination first and moves only to a free name; once out.bin exists,
  // placing second.tmp there fails with entry-exists.
  EXPECT_TRUE(Layer.PlaceFileAt(*Folder, u"out.bin", u"first.tmp"));
  EXPECT_FALSE(Layer.PlaceFileAt(*Folder, u"out.bin", u"second.tmp"));
  EXPECT_TRUE(IsEntryExistsCode(GetLastErrorCode()));
  // ReplaceFileAt puts second.tmp over out.bin, uses up the source, and leaves out.bin 2 bytes
  // long and not a link.
  EXPECT_TRUE(Layer.ReplaceFileAt(*Folder, u"out.bin", u"second.tmp"));
  EXPECT_FALSE(std::filesystem::exists(Temp / "dir/second.tmp"));
  EXPECT_EQ(Layer.QueryEntryInfoAt(*Folder, u"out.bin").Size, 2);
  EXPECT_FALSE(Layer.QueryEntryInfoAt(*Folder, u"out.bin").bIsLink);
  EXPECT_TRUE(Layer.DeleteFileAt(*Folder, u"out.bin"));
  EXPECT_FALSE(std::filesystem::exists(Temp / "dir/out.bin"));
  // A second delete fails because the file is gone.
  EXPECT_FALSE(Layer.DeleteFileAt(*Folder, u"out.bin"));

  FEntryIdentity Sub;
  FEntryIdentity SubAgain;
  ASSERT_TRUE(Layer.QueryEntryIdentityAt(*Folder, u"sub", Sub));
  const std::unique_ptr<IOpenFolder> Opened = Layer.OpenFolderAt(*Folder, Names({u"sub"}));
  ASSERT_TRUE(Opened);
  ASSERT_TRUE(Layer.QueryFolderIdentity(*Opened, SubAgain));
  // The identity found by name and the identity of the folder opened at that name agree in both
  // Device and Node.
  EXPECT_TRUE(Sub.Device == SubAgain.Device && Sub.Node == SubAgain.Node);
  EXPECT_TRUE(Layer.FlushOpenFolder(*Opened));
  // The path comes back resolved and in '/' form, matching std::filesystem::canonical.
  EXPECT_EQ(Utf8Text(Layer.ResolveFolderPath(*Opened)),
            std::filesystem::canonical(Temp / "dir/sub").generic_string());
}
