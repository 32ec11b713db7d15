#include "StagedOutputInternal.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <iterator>
#include <string>

#include "FaultyFileLayer.h"
#include "FileContents.h"
#include "ForwardingFileLayer.h"
#include "TempFolder.h"
#include "TemporaryNameSourceInternal.h"
#include "Utf8Text.h"
#include "files/FileWriterArchive.h"
#include "files/PendingFileTable.h"

namespace {

void WriteText(FArchive& Writer, std::string Text) {
  Writer.SerializeBytes(Text.data(), static_cast<int64>(Text.size()));
}

}  // namespace

TEST(StagedOutputTest, WritesBesideTheOutputAndReplacesItAtOnce) {
  FTempFolder Temp;
  WriteFileText(Temp / "out.bin", "old");
  FStagedOutput Output(WideText((Temp / "out.bin").string()));
  std::unique_ptr<FArchive> Writer = Output.OpenWriter();
  ASSERT_TRUE(Writer);
  const std::string Staged = Utf8Text(Output.GetTemporaryPath());
  EXPECT_EQ(std::filesystem::path(Staged).parent_path(), Temp.Path());
  EXPECT_EQ(std::filesystem::path(Staged).filename().string()[0], '.');
  WriteText(*Writer, "new");
  ASSERT_TRUE(Writer->CloseArchive());
  Writer.reset();
  EXPECT_EQ(ReadFileText(Temp / "out.bin"), "old") << "nothing changes before PutInPlace";
  EXPECT_TRUE(Output.PutInPlace());
  EXPECT_EQ(ReadFileText(Temp / "out.bin"), "new");
  EXPECT_FALSE(std::filesystem::exists(Staged));
}

TEST(StagedOutputTest, DiscardLeavesTheOutputAsItWas) {
  FTempFolder Temp;
  WriteFileText(Temp / "out.bin", "old");
  FStagedOutput Output(WideText((Temp / "out.bin").string()));
  std::unique_ptr<FArchive> Writer = Output.OpenWriter();
  ASSERT_TRUE(Writer);
  WriteText(*Writer, "partial");
  Writer.reset();
  const std::string Staged = Utf8Text(Output.GetTemporaryPath());
  Output.Discard();
  EXPECT_FALSE(std::filesystem::exists(Staged));
  EXPECT_EQ(ReadFileText(Temp / "out.bin"), "old");
}

// Outputs of one folder, even of one path, never share a temporary file.
TEST(StagedOutputTest, TemporaryNamesAreUnique) {
  FTempFolder Temp;
  const FWideString Path = WideText((Temp / "out.bin").string());
  FStagedOutput First(Path);
  FStagedOutput Second(Path);
  std::unique_ptr<FArchive> FirstWriter = First.OpenWriter();
  std::unique_ptr<FArchive> SecondWriter = Second.OpenWriter();
  ASSERT_TRUE(FirstWriter && SecondWriter);
  EXPECT_NE(First.GetTemporaryPath(), Second.GetTemporaryPath());
  FirstWriter.reset();
  SecondWriter.reset();
  First.Discard();
  Second.Discard();
  EXPECT_TRUE(std::filesystem::is_empty(Temp.Path()));
}

// A path that can never name a file is refused before anything is written; a folder or a
// read-only file at the output path is found when the output is put in place, and left as it was
// with no temporary file beside it.
TEST(StagedOutputTest, RefusesOutputsThatCouldNeverBeReplaced) {
  FTempFolder Temp;
  std::filesystem::create_directory(Temp / "folder");
  WriteFileText(Temp / "locked.bin", "L");
  std::filesystem::permissions(Temp / "locked.bin", std::filesystem::perms::owner_read);
  for (const std::string Name : {"missing/", ""}) {
    SCOPED_TRACE(Name);
    EXPECT_FALSE(
        FStagedOutput(WideText(Name.empty() ? Name : (Temp / "").string() + Name)).OpenWriter());
  }
  EXPECT_FALSE(std::filesystem::exists(Temp / "missing"));
  for (const std::string Name : {"folder", "locked.bin"}) {
    SCOPED_TRACE(Name);
    FStagedOutput Output(WideText((Temp / Name).string()));
    std::unique_ptr<FArchive> Writer = Output.OpenWriter();
    ASSERT_TRUE(Writer);
    WriteText(*Writer, "new");
    Writer.reset();
    testing::internal::CaptureStdout();
    EXPECT_FALSE(Output.Finish(nullptr));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), FStagedOutput::WriterFailureMessage);
  }
  EXPECT_EQ(ReadFileText(Temp / "locked.bin"), "L");
  EXPECT_TRUE(std::filesystem::is_empty(Temp / "folder"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Temp.Path()),
                          std::filesystem::directory_iterator()),
            2)
      << "no temporary file left";
}

// Whatever is planted at the very name the next output will take, a link or a file, is left
// alone: a fresh name is taken and the output still lands.
TEST(StagedOutputTest, PlantedEntryAtTheTemporaryNameIsNeverWritten) {
  constexpr uint64 Part = 0x0123456789abcdefULL;
  struct FCase {
    const char* Name;
    bool bLink;
  };
  for (const FCase C : {FCase{"link", true}, FCase{"file", false}}) {
    SCOPED_TRACE(C.Name);
    // Links on Windows need a privilege, and mingw's C++ library cannot make them.
    if (C.bLink && QUARNEL_PLATFORM_WINDOWS) {
      continue;
    }
    FTempFolder Temp;
    WriteFileText(Temp / "target.bin", "target");
    WriteFileText(Temp / "out.bin", "old");
    const std::filesystem::path Planted = Temp / ".Quarnel-0123456789abcdef.tmp";
    if (C.bLink) {
      std::filesystem::create_symlink(Temp / "target.bin", Planted);
    } else {
      WriteFileText(Planted, "planted");
    }
    FTemporaryNameSource::FixNextForTesting(Part);
    FStagedOutput Output(WideText((Temp / "out.bin").string()));
    std::unique_ptr<FArchive> Writer = Output.OpenWriter();
    ASSERT_TRUE(Writer);
    EXPECT_NE(Utf8Text(Output.GetTemporaryPath()), Planted.string());
    WriteText(*Writer, "new");
    ASSERT_TRUE(Writer->CloseArchive());
    Writer.reset();
    EXPECT_TRUE(Output.Finish(nullptr));
    EXPECT_EQ(ReadFileText(Temp / "out.bin"), "new");
    EXPECT_EQ(ReadFileText(Temp / "target.bin"), "target");
    EXPECT_EQ(std::filesystem::is_symlink(Planted), C.bLink);
    EXPECT_EQ(ReadFileText(Planted), C.bLink ? "target" : "planted");
  }
}

// Permission bits: Windows keeps none, its files take their folder's access.
#if QUARNEL_PLATFORM_POSIX
namespace {

// Notes the temporary file's permission bits at the moment it is renamed into place.
class FModeAtRenameLayer : public FForwardingFileLayer {
 public:
  using FForwardingFileLayer::FForwardingFileLayer;
  const TCHAR* GetLayerName() const override { return u"ModeAtRename"; }
  bool PlaceFileAt(IOpenFolder& Folder, const TCHAR* Destination, const TCHAR* Source) override {
    Note(Folder, Source);
    return FForwardingFileLayer::PlaceFileAt(Folder, Destination, Source);
  }
  bool ReplaceFileAt(IOpenFolder& Folder, const TCHAR* Destination, const TCHAR* Source) override {
    Note(Folder, Source);
    return FForwardingFileLayer::ReplaceFileAt(Folder, Destination, Source);
  }
  mode_t ModeAtRename = 0;

 private:
  void Note(IOpenFolder& Folder, const TCHAR* Source) {
    ModeAtRename = QueryEntryInfoAt(Folder, Source).Permissions;
  }
};

}  // namespace

// Nobody else may read the output before it has its final bits: a new one is renamed into place
// still owner-only and widened after, and one that replaces a file gets that file's bits, which
// may be narrower, before the rename. No set-id or sticky bit is ever given, and a link's target
// lends nothing.
TEST(StagedOutputTest, OutputGetsItsAccessOnlyOnceInPlace) {
  const mode_t Mask = umask(022);
  umask(Mask);
  const mode_t NewMode = 0666 & ~Mask;
  struct FCase {
    const char* Name;
    int OldMode;  // -1: no output before
    bool bLink;   // the output is a link to a file of OldMode
    mode_t AtRename;
    mode_t Expected;
  };
  const FCase Cases[] = {
      {"new", -1, false, 0600, NewMode},
      {"0600 kept", 0600, false, 0600, 0600},
      {"0640 kept", 0640, false, 0640, 0640},
      {"0604 kept, narrower than new", 0604, false, 0604, 0604},
      {"set-id and sticky bits dropped", 07755, false, 0755, 0755},
      {"a link takes nothing from its target", 04700, true, NewMode, NewMode},
  };
  for (const FCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    FTempFolder Temp;
    const std::filesystem::path Old = Temp / (C.bLink ? "target.bin" : "out.bin");
    if (C.OldMode >= 0) {
      WriteFileText(Old, "old");
      ASSERT_EQ(chmod(Old.c_str(), static_cast<mode_t>(C.OldMode)), 0);
    }
    if (C.bLink) {
      std::filesystem::create_symlink("target.bin", Temp / "out.bin");
    }
    FModeAtRenameLayer Watching(GetTopFileLayer());
    FScopedTopFileLayer Scope(Watching);
    FStagedOutput Output(WideText((Temp / "out.bin").string()));
    std::unique_ptr<FArchive> Writer = Output.OpenWriter();
    ASSERT_TRUE(Writer);
    WriteText(*Writer, "new");
    Writer.reset();
    struct stat Status {};
    ASSERT_EQ(stat(Utf8Text(Output.GetTemporaryPath()).c_str(), &Status), 0);
    EXPECT_EQ(Status.st_mode & 07777, 0600u);
    ASSERT_TRUE(Output.PutInPlace());
    EXPECT_EQ(Watching.ModeAtRename, C.AtRename);
    ASSERT_EQ(lstat((Temp / "out.bin").c_str(), &Status), 0);
    EXPECT_TRUE(S_ISREG(Status.st_mode));
    EXPECT_EQ(Status.st_mode & 07777, C.Expected);
    EXPECT_EQ(ReadFileText(Temp / "out.bin"), "new");
    if (C.bLink) {
      EXPECT_EQ(ReadFileText(Temp / "target.bin"), "old");
    }
  }
}
#endif

// Until it is put in place the temporary file is listed for removal on an interruption; after,
// the output is not.
TEST(StagedOutputTest, PendingOnlyWhileStaged) {
  FTempFolder Temp;
  FStagedOutput Output(WideText((Temp / "out.bin").string()));
  std::unique_ptr<FArchive> Writer = Output.OpenWriter();
  ASSERT_TRUE(Writer);
  const std::string Staged = Utf8Text(Output.GetTemporaryPath());
  Writer.reset();
  FPendingFileTable::RemoveAll();
  // On Windows a file removed while open goes only at its last close, and a rename before that
  // may still move it; the process ends right after its control handler has removed the files,
  // so there the staged file is only closed here.
  if (QUARNEL_PLATFORM_WINDOWS) {
    Output.Discard();
  } else {
    EXPECT_FALSE(Output.PutInPlace());
  }
  EXPECT_FALSE(std::filesystem::exists(Staged));

  FStagedOutput Second(WideText((Temp / "out.bin").string()));
  Writer = Second.OpenWriter();
  ASSERT_TRUE(Writer);
  WriteText(*Writer, "new");
  Writer.reset();
  ASSERT_TRUE(Second.PutInPlace());
  FPendingFileTable::RemoveAll();
  EXPECT_EQ(ReadFileText(Temp / "out.bin"), "new");
}

namespace {

// Notes how many files were flushed to disk when the output was renamed into place, new or
// replacing.
class FRenameWatchingLayer : public FFaultyFileLayer {
 public:
  using FFaultyFileLayer::FFaultyFileLayer;
  bool PlaceFileAt(IOpenFolder& Folder, const TCHAR* Destination, const TCHAR* Source) override {
    FlushesAtRename = Plan.FlushesToDisk;
    return FFaultyFileLayer::PlaceFileAt(Folder, Destination, Source);
  }
  bool ReplaceFileAt(IOpenFolder& Folder, const TCHAR* Destination, const TCHAR* Source) override {
    FlushesAtRename = Plan.FlushesToDisk;
    return FFaultyFileLayer::ReplaceFileAt(Folder, Destination, Source);
  }
  int32 FlushesAtRename = -1;
};

}  // namespace

// A durable output's data is put on disk before the rename and its folder's record after it;
// other outputs wait for neither. The write is larger than the writer's buffer, so it goes
// straight to the file and leaves the writer nothing of its own to flush.
TEST(StagedOutputTest, DurableOutputIsOnDiskBeforeItIsInPlace) {
  for (const bool bDurable : {true, false}) {
    SCOPED_TRACE(bDurable);
    FTempFolder Temp;
    FRenameWatchingLayer Watching(GetTopFileLayer());
    FScopedTopFileLayer Scope(Watching);
    FStagedOutput Output(WideText((Temp / "out.bin").string()), bDurable);
    std::unique_ptr<FArchive> Writer = Output.OpenWriter();
    ASSERT_TRUE(Writer);
    WriteText(*Writer, std::string(3 * FFileWriterArchive::StandardBufferSize, 'x'));
    Writer->FlushArchive();
    Writer.reset();
    EXPECT_EQ(Watching.Plan.FlushesToDisk, 0);
    EXPECT_EQ(Watching.Plan.FolderFlushes, 0);
    ASSERT_TRUE(Output.Finish(nullptr));
    EXPECT_EQ(Watching.FlushesAtRename, bDurable ? 1 : 0);
    EXPECT_EQ(Watching.Plan.FolderFlushes, bDurable ? 1 : 0);
  }
}
