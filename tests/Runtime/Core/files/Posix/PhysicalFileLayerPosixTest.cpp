// The physical layer's POSIX side: byte names, permission bits, owners, FIFOs, devices and links.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "../PhysicalFileLayerFixture.h"
#include "FileContents.h"
#include "files/LastErrorCode.h"
#include "paths/BaseFolder.h"
#include "paths/Paths.h"
#include "strings/ByteNameConversion.h"

TEST_F(PhysicalFileLayerTest, MakeSystemPath) {
  const std::string Base = Utf8Text(GetBaseFolder());
  struct FCase {
    const TCHAR* Path;
    bool bFolder;
    std::string Expected;
  };
  const FCase Cases[] = {
      {u"a.bin", false, Base + "a.bin"},
      // '\\' is a byte of a name here, never a separator.
      {u"/a//b\\c/", true, "/a/b\\c"},
      {u"/a//b\\c/", false, "/a/b\\c/"},
      {u"//srv//share/x", false, "//srv/share/x"},
      {u"/", true, "/"},
      {u"", true, Base.substr(0, Base.size() - 1)},
      {nullptr, false, Base},
  };
  for (const FCase& C : Cases) {
    SCOPED_TRACE(testing::Message() << "row " << (&C - Cases));
    EXPECT_EQ(Utf8Text(FPhysicalFileLayer::MakeSystemPath(C.Path, C.bFolder)), C.Expected);
  }
}

TEST_F(PhysicalFileLayerTest, OpenRefusesFifosAndDevices) {
  // Neither reads as a file of known size; a FIFO without a writer must not block the open.
  ASSERT_EQ(mkfifo((Temp / "fifo").c_str(), 0600), 0);
  EXPECT_FALSE(Layer.OpenForRead(At("fifo").Text(), false));
  EXPECT_FALSE(Layer.OpenForRead(u"/dev/zero", false));
}

TEST_F(PhysicalFileLayerTest, ReplaceNeverTakesAFifo) {
  ASSERT_EQ(mkfifo((Temp / "fifo").c_str(), 0600), 0);
  WriteFileText(Temp / "new.bin", "N");
  EXPECT_FALSE(Layer.ReplaceOneFile(At("fifo").Text(), At("new.bin").Text()));
  EXPECT_EQ(ReadFileText(Temp / "new.bin"), "N");
  EXPECT_TRUE(std::filesystem::is_fifo(Temp / "fifo"));
}

// Only writers hold a file here; on Windows a reader that does not share deletion does too.
TEST_F(PhysicalFileLayerTest, ReadersHoldNoFile) {
  WriteFileText(Temp / "f.bin", "x");
  std::unique_ptr<IOpenFile> Reader = Layer.OpenForRead(At("f.bin").Text(), false);
  ASSERT_TRUE(Reader);
  EXPECT_TRUE(Layer.DeleteOneFile(At("f.bin").Text()));
}

// Nothing already at the name is followed, not even a dangling link; the new file is its owner's
// alone and held open for writing, like any file this layer writes.
TEST_F(PhysicalFileLayerTest, CreateNewFileFollowsNoLink) {
  WriteFileText(Temp / "target.bin", "target");
  std::filesystem::create_symlink(Temp / "target.bin", Temp / "link.tmp");
  std::filesystem::create_symlink(Temp / "created-through-link", Temp / "dangling.tmp");
  for (const char* Name : {"link.tmp", "dangling.tmp"}) {
    SCOPED_TRACE(Name);
    EXPECT_FALSE(Layer.CreateNewFile(At(Name).Text()));
    EXPECT_TRUE(IsEntryExistsCode(GetLastErrorCode()));
  }
  EXPECT_EQ(ReadFileText(Temp / "target.bin"), "target");
  EXPECT_FALSE(std::filesystem::exists(Temp / "created-through-link"));

  std::unique_ptr<IOpenFile> File = Layer.CreateNewFile(At("staged.tmp").Text());
  ASSERT_TRUE(File);
  EXPECT_EQ(std::filesystem::status(Temp / "staged.tmp").permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  EXPECT_FALSE(Layer.DeleteOneFile(At("staged.tmp").Text()));
}

TEST_F(PhysicalFileLayerTest, SetAccessLikeAnotherFile) {
  const mode_t Mask = umask(022);
  umask(Mask);
  WriteFileText(Temp / "model.bin", "m");
  struct FCase {
    const char* Name;
    mode_t ModelMode;
    // Where the model's access is not valid: a file that does not exist.
    bool bMissingModel;
    mode_t Expected;
  };
  const FCase Cases[] = {
      {"private", 0600, false, 0600},
      {"group readable", 0640, false, 0640},
      {"set-group-id dropped", 02750, false, 0750},
      {"set-user-id and sticky dropped", 05755, false, 0755},
      {"no model: as created", 0, true, 0666 & ~Mask},
  };
  for (const FCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    if (!C.bMissingModel) {
      ASSERT_EQ(chmod((Temp / "model.bin").c_str(), C.ModelMode), 0);
    }
    const FEntryInfo Model =
        Layer.QueryEntryInfo(At(C.bMissingModel ? "none" : "model.bin").Text());
    EXPECT_EQ(Model.Permissions, C.bMissingModel ? 0u : C.ModelMode);
    std::unique_ptr<IOpenFile> File = Layer.CreateNewFile(At("new.bin").Text());
    ASSERT_TRUE(File);
    EXPECT_TRUE(File->SetAccessLike(Model));
    File.reset();
    struct stat Status {};
    ASSERT_EQ(stat((Temp / "new.bin").c_str(), &Status), 0);
    EXPECT_EQ(Status.st_mode & 07777, C.Expected);
    std::filesystem::remove(Temp / "new.bin");
  }
}

// Giving a file away takes root; anyone else keeps the owner and still gets the bits.
TEST_F(PhysicalFileLayerTest, SetAccessLikeKeepsTheOwnerWherePermitted) {
  if (geteuid() != 0) {
    GTEST_SKIP() << "only root may give a file to another user";
  }
  WriteFileText(Temp / "model.bin", "m");
  ASSERT_EQ(chown((Temp / "model.bin").c_str(), 4321, 8765), 0);
  ASSERT_EQ(chmod((Temp / "model.bin").c_str(), 04750), 0);
  std::unique_ptr<IOpenFile> File = Layer.CreateNewFile(At("new.bin").Text());
  ASSERT_TRUE(File);
  EXPECT_TRUE(File->SetAccessLike(Layer.QueryEntryInfo(At("model.bin").Text())));
  File.reset();
  struct stat Status {};
  ASSERT_EQ(stat((Temp / "new.bin").c_str(), &Status), 0);
  EXPECT_EQ(Status.st_uid, 4321u);
  EXPECT_EQ(Status.st_gid, 8765u);
  // The other bits are kept; the set-user-id bit is never given.
  EXPECT_EQ(Status.st_mode & 07777, 0750u);
}

// A link is told from what it points to, which the other fields describe while it can be reached.
TEST_F(PhysicalFileLayerTest, QueryEntryInfoTellsLinks) {
  WriteFileText(Temp / "target.bin", "12345");
  std::filesystem::create_symlink("target.bin", Temp / "link");
  std::filesystem::create_symlink("missing", Temp / "dangling");
  const FEntryInfo Target = Layer.QueryEntryInfo(At("target.bin").Text());
  EXPECT_TRUE(Target.bIsValid && !Target.bIsLink);
  const FEntryInfo Link = Layer.QueryEntryInfo(At("link").Text());
  EXPECT_TRUE(Link.bIsValid && Link.bIsLink);
  EXPECT_EQ(Link.Size, 5);
  const FEntryInfo Dangling = Layer.QueryEntryInfo(At("dangling").Text());
  EXPECT_TRUE(Dangling.bIsValid && Dangling.bIsLink);
}

// Links to folders count as folders, as they do on Windows.
TEST_F(PhysicalFileLayerTest, VisitFolderTakesLinkedFoldersForFolders) {
  std::filesystem::create_directories(Temp / "dir/sub");
  std::filesystem::create_directory_symlink(Temp / "dir/sub", Temp / "dir/link");
  std::vector<std::string> Seen;
  EXPECT_TRUE(
      Layer.VisitFolderWithInfo(At("dir").Text(), [&](const TCHAR* Path, const FEntryInfo& Info) {
        Seen.push_back(Utf8Text(NamePart(Path)) + (Info.bIsFolder ? " [folder]" : ""));
        return true;
      }));
  EXPECT_TRUE(Layer.VisitFolder(At("dir").Text(), [&](const TCHAR* Path, bool bIsFolder) {
    Seen.push_back(Utf8Text(NamePart(Path)) + (bIsFolder ? " [folder]" : ""));
    return true;
  }));
  std::sort(Seen.begin(), Seen.end());
  EXPECT_EQ(Seen, (std::vector<std::string>{"link [folder]", "link [folder]", "sub [folder]",
                                            "sub [folder]"}));
}

// A name that is not UTF-8 is kept byte for byte: listed, found, opened and resolved again.
TEST_F(PhysicalFileLayerTest, NameThatIsNotUtf8) {
  const std::string Name = "bad\xff.bin";
  WriteFileText(Temp / Name, "x");

  std::vector<FWideString> Found;
  EXPECT_TRUE(
      Layer.VisitFolder(WideText(Temp.Path().string()).Text(), [&](const TCHAR* Path, bool) {
        Found.emplace_back(Path);
        return true;
      }));
  ASSERT_EQ(Found.size(), 1u);
  const FByteNameBuffer Listed(NamePart(Found[0]).Text());
  EXPECT_EQ(std::string(Listed.Get(), Listed.Length()), Name);
  EXPECT_TRUE(Layer.IsFilePresent(Found[0].Text()));
  EXPECT_TRUE(Layer.OpenForRead(Found[0].Text(), false));
  EXPECT_EQ(NamePart(Layer.GetPathAsStored(Found[0].Text())), NamePart(Found[0]));
}

// Text that no name decodes to (a lone U+D800) names nothing, not the file its '?' form names.
TEST_F(PhysicalFileLayerTest, TextWithoutANameReachesNoFile) {
  WriteFileText(Temp / "bad?.bin", "x");
  FWideString Path = At("bad");
  Path += u"\xD800.bin";
  EXPECT_FALSE(Layer.IsFilePresent(Path.Text()));
  EXPECT_FALSE(Layer.OpenForRead(Path.Text(), false));
  EXPECT_FALSE(Layer.OpenForWrite(Path.Text(), false, false));
  EXPECT_FALSE(Layer.DeleteOneFile(Path.Text()));
  EXPECT_EQ(ReadFileText(Temp / "bad?.bin"), "x");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Temp.Path()),
                          std::filesystem::directory_iterator()),
            1);
}

TEST_F(PhysicalFileLayerTest, PathAsStoredResolvesLinks) {
  WriteFileText(Temp / "f.bin", "x");
  std::filesystem::create_symlink(Temp / "f.bin", Temp / "link.bin");
  const std::string Stored = std::filesystem::canonical(Temp / "f.bin").string();
  EXPECT_EQ(Utf8Text(Layer.GetPathAsStored(At("link.bin").Text())), Stored);
}
