// The physical layer's POSIX side: byte names, permission bits, owners, FIFOs, devices and links.
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "../PhysicalFileLayerFixture.h"
#include "FileContents.h"
#include "files/LastErrorCode.h"
#include "files/Posix/PhysicalFileLayerPosixInternal.h"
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

namespace {

TArray<FWideString> WideNames(const std::vector<std::string>& Texts) {
  TArray<FWideString> Result;
  for (const std::string& Text : Texts) {
    Result.Add(DecodeByteName(Text.data(), static_cast<int32>(Text.size())));
  }
  return Result;
}

// A chain of Count folders of 200-byte names below Folder, made a name at a time, so that it can
// go deeper than any whole path may be long.
std::vector<std::string> MakeDeepChain(const std::filesystem::path& Folder, int Count) {
  std::vector<std::string> Chain;
  int Current = open(Folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  for (int Index = 0; Index < Count && Current >= 0; ++Index) {
    Chain.push_back(std::string(199, static_cast<char>('a' + Index % 26)) +
                    std::to_string(Index % 10));
    mkdirat(Current, Chain.back().c_str(), 0777);
    const int Next = openat(Current, Chain.back().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    close(Current);
    Current = Next;
  }
  if (Current >= 0) {
    close(Current);
  }
  return Chain;
}

}  // namespace

// The way below a folder is taken without following any link, whether in one openat2 call or a
// name at a time, and reaches deeper than PATH_MAX either way.
TEST_F(PhysicalFileLayerTest, OpenFolderBeneathFollowsNoLink) {
  std::filesystem::create_directories(Temp / "root/a/b");
  std::filesystem::create_directories(Temp / "outside");
  WriteFileText(Temp / "root/file", "x");
  std::filesystem::create_directory_symlink("a", Temp / "root/link");
  std::filesystem::create_directory_symlink(Temp / "outside", Temp / "root/a/out");
  const std::vector<std::string> Deep = MakeDeepChain(Temp / "root", 30);
  struct FCase {
    const char* Name;
    std::vector<std::string> Way;
    int Error;  // 0: opens
  };
  const FCase Cases[] = {
      {"plain", {"a", "b"}, 0},
      {"itself", {}, 0},
      {"deeper than PATH_MAX", Deep, 0},
      {"link at the end", {"link"}, ELOOP},
      {"link on the way", {"link", "b"}, ELOOP},
      {"absolute link out", {"a", "out"}, ELOOP},
      {"a file", {"file"}, ENOTDIR},
      {"missing", {"a", "none"}, ENOENT},
      {"climbing", {"a", ".."}, ENOENT},
  };
  const int Root = open((Temp / "root").c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(Root, 0);
  for (const FCase& C : Cases) {
    for (const bool bTryBeneathCall : {true, false}) {
      SCOPED_TRACE(testing::Message() << C.Name << (bTryBeneathCall ? ", openat2" : ", by name"));
      errno = 0;
      const int Opened = OpenFolderBeneath(Root, WideNames(C.Way), bTryBeneathCall);
      if (C.Error == 0) {
        EXPECT_GE(Opened, 0) << strerror(errno);
      } else {
        EXPECT_LT(Opened, 0);
        EXPECT_EQ(errno, C.Error) << strerror(errno);
      }
      if (Opened >= 0) {
        close(Opened);
      }
    }
  }
  close(Root);
}

// An open folder is the folder itself: renamed away, with a link to elsewhere put where it stood,
// what is created through it still lands in it.
TEST_F(PhysicalFileLayerTest, OpenFolderOutlivesASwapForALink) {
  std::filesystem::create_directories(Temp / "out/sub");
  std::filesystem::create_directories(Temp / "elsewhere");
  const std::unique_ptr<IOpenFolder> Out = Layer.OpenFolder(At("out").Text());
  ASSERT_TRUE(Out);
  const std::unique_ptr<IOpenFolder> Sub = Layer.OpenFolderAt(*Out, WideNames({"sub"}));
  ASSERT_TRUE(Sub);
  std::filesystem::rename(Temp / "out/sub", Temp / "out/moved");
  std::filesystem::create_directory_symlink(Temp / "elsewhere", Temp / "out/sub");
  EXPECT_TRUE(Layer.CreateNewFileAt(*Sub, u"new.bin"));
  EXPECT_TRUE(std::filesystem::exists(Temp / "out/moved/new.bin"));
  EXPECT_TRUE(std::filesystem::is_empty(Temp / "elsewhere"));
  // Opened again by name, the link is refused and told for what it is.
  EXPECT_FALSE(Layer.OpenFolderAt(*Out, WideNames({"sub"})));
  EXPECT_TRUE(IsLinkCode(GetLastErrorCode()));
}

// Links are listed as links, followed only when asked, and resolved to where they end.
TEST_F(PhysicalFileLayerTest, LinksInAnOpenFolder) {
  std::filesystem::create_directories(Temp / "dir/sub");
  WriteFileText(Temp / "dir/sub/file", "x");
  ASSERT_EQ(mkfifo((Temp / "dir/fifo").c_str(), 0600), 0);
  std::filesystem::create_symlink("sub/file", Temp / "dir/to-file");
  std::filesystem::create_directory_symlink(Temp / "dir/sub", Temp / "dir/to-sub");
  std::filesystem::create_symlink("missing", Temp / "dir/dangling");
  const std::unique_ptr<IOpenFolder> Folder = Layer.OpenFolder(At("dir").Text());
  ASSERT_TRUE(Folder);
  std::vector<std::string> Listed;
  EXPECT_TRUE(Layer.VisitFolderAt(*Folder, [&](const TCHAR* Name, EEntryKind Kind) {
    const char* Kinds[] = {"file", "folder", "link", "special"};
    Listed.push_back(Utf8Text(Name) + " " + Kinds[static_cast<int>(Kind)]);
    return true;
  }));
  std::sort(Listed.begin(), Listed.end());
  EXPECT_EQ(Listed, (std::vector<std::string>{"dangling link", "fifo special", "sub folder",
                                              "to-file link", "to-sub link"}));
  EXPECT_FALSE(Layer.OpenForReadAt(*Folder, u"to-file"));
  EXPECT_TRUE(Layer.QueryEntryInfoAt(*Folder, u"to-file").bIsLink);

  const std::string Real = std::filesystem::canonical(Temp / "dir").string();
  struct FCase {
    const char16_t* Name;
    bool bResolves;
    std::string Target;
    EEntryKind Kind;
  };
  const FCase Cases[] = {
      {u"to-file", true, Real + "/sub/file", EEntryKind::File},
      {u"to-sub", true, Real + "/sub", EEntryKind::Folder},
      {u"dangling", false, "", EEntryKind::File},
  };
  for (const FCase& C : Cases) {
    SCOPED_TRACE(Utf8Text(C.Name));
    FWideString Target;
    EEntryKind Kind = EEntryKind::Special;
    FEntryIdentity Identity;
    ASSERT_EQ(Layer.ResolveLinkAt(*Folder, C.Name, Target, Kind, Identity), C.bResolves);
    if (C.bResolves) {
      EXPECT_EQ(Utf8Text(Target), C.Target);
      EXPECT_EQ(Kind, C.Kind);
    }
  }
  EXPECT_EQ(Utf8Text(Layer.ResolveFolderPath(*Folder)), Real);
}
