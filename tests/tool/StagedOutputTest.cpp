#include "StagedOutputInternal.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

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

// How the staged file is made: without a name where the file system allows (O_TMPFILE), or
// under a temporary name where it does not (here a layer refuses the former).
enum class EStaging { Unnamed, Named };

// Refuses files without a name when asked, and notes, at the moment the output gets its final
// name, the file's permission bits and how many files had been flushed to disk: at a rename, or
// at the link that names a file made without one.
class FStagingLayer : public FFaultyFileLayer {
 public:
  FStagingLayer(IPlatformFileLayer& Lower, EStaging InStaging)
      : FFaultyFileLayer(Lower), Staging(InStaging) {}

  std::unique_ptr<IOpenFile> CreateUnnamedFileAt(IOpenFolder& Folder) override {
    if (Staging == EStaging::Named) {
      return nullptr;
    }
    std::unique_ptr<IOpenFile> File = FFaultyFileLayer::CreateUnnamedFileAt(Folder);
    return File ? std::make_unique<FNamingFile>(std::move(File), *this) : nullptr;
  }
  bool PlaceFileAt(IOpenFolder& Folder, const TCHAR* Destination, const TCHAR* Source) override {
    Note(Folder, Source);
    return FFaultyFileLayer::PlaceFileAt(Folder, Destination, Source);
  }
  bool ReplaceFileAt(IOpenFolder& Folder, const TCHAR* Destination, const TCHAR* Source) override {
    Note(Folder, Source);
    return FFaultyFileLayer::ReplaceFileAt(Folder, Destination, Source);
  }

  uint32 ModeAtName = 0;
  int32 FlushesAtName = -1;

 private:
  class FNamingFile : public FForwardingOpenFile {
   public:
    FNamingFile(std::unique_ptr<IOpenFile> Inner, FStagingLayer& InLayer)
        : FForwardingOpenFile(std::move(Inner)), Layer(InLayer) {}
    bool LinkInto(IOpenFolder& Folder, const TCHAR* Name) override {
      const bool bLinked = FForwardingOpenFile::LinkInto(Folder, Name);
      if (bLinked) {
        Layer.Note(Folder, Name);
      }
      return bLinked;
    }

   private:
    FStagingLayer& Layer;
  };

  void Note(IOpenFolder& Folder, const TCHAR* Name) {
    ModeAtName = QueryEntryInfoAt(Folder, Name).Permissions;
    FlushesAtName = Plan.FlushesToDisk;
  }

  EStaging Staging;
};

// Each test runs both ways; on Windows, which has no files without a name, both are named.
class StagedOutputTest : public testing::TestWithParam<EStaging> {
 protected:
  StagedOutputTest() : Layer(GetTopFileLayer(), GetParam()), Scope(Layer) {}

  bool IsNamed() const { return GetParam() == EStaging::Named || QUARNEL_PLATFORM_WINDOWS; }

  FStagingLayer Layer;
  FScopedTopFileLayer Scope;
};

std::vector<std::string> EntriesOf(const std::filesystem::path& Folder) {
  std::vector<std::string> Names;
  for (const std::filesystem::directory_entry& Entry :
       std::filesystem::directory_iterator(Folder)) {
    Names.push_back(Entry.path().filename().string());
  }
  std::sort(Names.begin(), Names.end());
  return Names;
}

}  // namespace

// The file is made in the output's own folder, without a name or under a hidden temporary one,
// and nothing at the output path changes before it is complete.
TEST_P(StagedOutputTest, WritesBesideTheOutputAndReplacesItAtOnce) {
  FTempFolder Temp;
  WriteFileText(Temp / "out.bin", "old");
  FStagedOutput Output(WideText((Temp / "out.bin").string()));
  std::unique_ptr<FArchive> Writer = Output.OpenWriter();
  ASSERT_TRUE(Writer);
  const std::string Staged = Utf8Text(Output.GetTemporaryPath());
  if (IsNamed()) {
    EXPECT_EQ(std::filesystem::path(Staged).parent_path(), Temp.Path());
    EXPECT_EQ(std::filesystem::path(Staged).filename().string()[0], '.');
  } else {
    EXPECT_EQ(Staged, "");
    EXPECT_EQ(EntriesOf(Temp.Path()), std::vector<std::string>{"out.bin"});
  }
  WriteText(*Writer, "new");
  ASSERT_TRUE(Writer->CloseArchive());
  Writer.reset();
  EXPECT_EQ(ReadFileText(Temp / "out.bin"), "old") << "nothing changes before PutInPlace";
  EXPECT_TRUE(Output.PutInPlace());
  EXPECT_EQ(ReadFileText(Temp / "out.bin"), "new");
  EXPECT_EQ(EntriesOf(Temp.Path()), std::vector<std::string>{"out.bin"});
}

TEST_P(StagedOutputTest, DiscardLeavesTheOutputAsItWas) {
  FTempFolder Temp;
  WriteFileText(Temp / "out.bin", "old");
  FStagedOutput Output(WideText((Temp / "out.bin").string()));
  std::unique_ptr<FArchive> Writer = Output.OpenWriter();
  ASSERT_TRUE(Writer);
  WriteText(*Writer, "partial");
  Writer.reset();
  Output.Discard();
  EXPECT_EQ(EntriesOf(Temp.Path()), std::vector<std::string>{"out.bin"});
  EXPECT_EQ(ReadFileText(Temp / "out.bin"), "old");
}

// Outputs of one folder, even of one path, never share a temporary file.
TEST_P(StagedOutputTest, TemporaryNamesAreUnique) {
  if (!IsNamed()) {
    GTEST_SKIP() << "files without a name have no name to share";
  }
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
TEST_P(StagedOutputTest, RefusesOutputsThatCouldNeverBeReplaced) {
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
// alone: a fresh name is taken and the output still lands. A file without a name takes one only
// to replace the output, and meets the planted entry there.
TEST_P(StagedOutputTest, PlantedEntryAtTheTemporaryNameIsNeverWritten) {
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
    WriteText(*Writer, "new");
    ASSERT_TRUE(Writer->CloseArchive());
    Writer.reset();
    EXPECT_TRUE(Output.Finish(nullptr));
    EXPECT_EQ(ReadFileText(Temp / "out.bin"), "new");
    EXPECT_EQ(ReadFileText(Temp / "target.bin"), "target");
    EXPECT_EQ(EntriesOf(Temp.Path()).size(), 3u) << "no temporary file left";
    EXPECT_EQ(std::filesystem::is_symlink(Planted), C.bLink);
    EXPECT_EQ(ReadFileText(Planted), C.bLink ? "target" : "planted");
  }
}

// Permission bits: Windows keeps none, its files take their folder's access.
#if QUARNEL_PLATFORM_POSIX
// Nobody else may read the output before it has its final bits: a new one is renamed into place
// still owner-only and widened after, and one that replaces a file gets that file's bits, which
// may be narrower, before the rename. No set-id or sticky bit is ever given, and a link's target
// lends nothing.
TEST_P(StagedOutputTest, OutputGetsItsAccessOnlyOnceInPlace) {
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
    FStagedOutput Output(WideText((Temp / "out.bin").string()));
    std::unique_ptr<FArchive> Writer = Output.OpenWriter();
    ASSERT_TRUE(Writer);
    WriteText(*Writer, "new");
    Writer.reset();
    struct stat Status {};
    if (IsNamed()) {
      ASSERT_EQ(stat(Utf8Text(Output.GetTemporaryPath()).c_str(), &Status), 0);
      EXPECT_EQ(Status.st_mode & 07777, 0600u);
    }
    ASSERT_TRUE(Output.PutInPlace());
    EXPECT_EQ(Layer.ModeAtName, C.AtRename);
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
TEST_P(StagedOutputTest, PendingOnlyWhileStaged) {
  if (!IsNamed()) {
    GTEST_SKIP() << "a file without a name is never listed: nothing of it outlives the process";
  }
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

// A durable output's data is put on disk before the rename and its folder's record after it;
// other outputs wait for neither. The write is larger than the writer's buffer, so it goes
// straight to the file and leaves the writer nothing of its own to flush.
TEST_P(StagedOutputTest, DurableOutputIsOnDiskBeforeItIsInPlace) {
  for (const bool bDurable : {true, false}) {
    SCOPED_TRACE(bDurable);
    FTempFolder Temp;
    FStagingLayer Watching(GetTopFileLayer(), GetParam());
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
    EXPECT_EQ(Watching.FlushesAtName, bDurable ? 1 : 0);
    EXPECT_EQ(Watching.Plan.FolderFlushes, bDurable ? 1 : 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Ways, StagedOutputTest,
                         testing::Values(EStaging::Unnamed, EStaging::Named),
                         [](const testing::TestParamInfo<EStaging>& Info) {
                           return Info.param == EStaging::Unnamed ? "Unnamed" : "Named";
                         });
