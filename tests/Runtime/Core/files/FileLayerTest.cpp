// The generic file layer operations, run over the physical layer or a faulty layer above it.
#include "files/FileLayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "FaultyFileLayer.h"
#include "FileContents.h"
#include "TempFolder.h"
#include "Utf8Text.h"
#include "paths/Paths.h"

namespace {

class FileLayerTest : public testing::Test {
 protected:
  // Builds a wide path under the test's temporary folder.
  FWideString At(const std::string& Name) const { return WideText((Temp / Name).string()); }
  std::string Relative(const TCHAR* Path) const {
    // Drops the temporary folder's path and the separator after it, leaving e.g. "start/skip".
    return Utf8Text(Path).substr(Temp.Path().string().size() + 1);
  }

  FTempFolder Temp;
  // Bound once when the fixture is built, so a layer installed later in a test is not seen through
  // it.
  IPlatformFileLayer& Layer = GetTopFileLayer();
};

// Records every visit, from any thread.
class FRecordingVisitor : public IFolderVisitor {
 public:
  FRecordingVisitor(const std::string& InRoot, bool bConcurrent)
      : IFolderVisitor(bConcurrent), Root(InRoot) {}

  bool Visit(const TCHAR* Path, bool bIsFolder) override {
    // Concurrent walks call Visit from several threads, and Paths is not shared safely without
    // this lock.
    std::lock_guard<std::mutex> Guard(Mutex);
    // Folders get a trailing "/", so a folder and a file of the same name stay distinct.
    Paths.push_back(Utf8Text(Path).substr(Root.size() + 1) + (bIsFolder ? "/" : ""));
    return true;
  }

  std::vector<std::string> Sorted() const {
    // Concurrent visits arrive in any order, so comparisons use a sorted copy.
    std::vector<std::string> Result = Paths;
    std::sort(Result.begin(), Result.end());
    return Result;
  }

  std::string Root;
  std::mutex Mutex;
  std::vector<std::string> Paths;
};

int32 Depth(const std::string& Path) {
  // The last character is skipped so a folder's trailing "/" does not count: "sub/" and "a.bin"
  // are depth 0, "sub/deeper/" depth 1.
  return static_cast<int32>(std::count(Path.begin(), Path.end() - 1, '/'));
}

}  // namespace

TEST_F(FileLayerTest, TopLayerIsThePhysicalLayer) {
  EXPECT_EQ(Utf8Text(GetTopFileLayer().GetLayerName()), "PhysicalFile");
  FFaultyFileLayer Faulty(GetTopFileLayer());
  {
    // Installed only for this scope; the top layer is restored when Installed is destroyed.
    FScopedTopFileLayer Installed(Faulty);
    EXPECT_EQ(&GetTopFileLayer(), &Faulty);
  }
  EXPECT_EQ(Utf8Text(GetTopFileLayer().GetLayerName()), "PhysicalFile");
}

TEST_F(FileLayerTest, VisitFolderRecursivelyIsBreadthFirst) {
  std::filesystem::create_directories(Temp / "start/sub/deeper");
  std::filesystem::create_directories(Temp / "start/sub2");
  WriteFileText(Temp / "start/a.bin", "");
  WriteFileText(Temp / "start/b.bin", "");
  WriteFileText(Temp / "start/sub/c.bin", "");
  WriteFileText(Temp / "start/sub2/e.bin", "");
  WriteFileText(Temp / "start/sub/deeper/d.bin", "");
  const std::string Start = (Temp / "start").string();

  FRecordingVisitor Visitor(Start, false);
  EXPECT_TRUE(Layer.VisitFolderRecursively(WideText(Start).Text(), Visitor));
  EXPECT_EQ(Visitor.Sorted(),
            (std::vector<std::string>{"a.bin", "b.bin", "sub/", "sub/c.bin", "sub/deeper/",
                                      "sub/deeper/d.bin", "sub2/", "sub2/e.bin"}));
  // Level by level: no entry comes before one of a shallower level.
  for (size_t Index = 1; Index < Visitor.Paths.size(); ++Index) {
    EXPECT_LE(Depth(Visitor.Paths[Index - 1]), Depth(Visitor.Paths[Index])) << Index;
  }

  // Spread over threads, the same entries are found.
  FRecordingVisitor Concurrent(Start, true);
  EXPECT_TRUE(Layer.VisitFolderRecursively(WideText(Start).Text(), Concurrent));
  EXPECT_EQ(Concurrent.Sorted(), Visitor.Sorted());
}

TEST_F(FileLayerTest, VisitFolderRecursivelyStops) {
  std::filesystem::create_directories(Temp / "start/skip/below");
  std::filesystem::create_directories(Temp / "start/keep/below");
  const std::string Start = (Temp / "start").string();

  std::vector<std::string> Seen;
  EXPECT_FALSE(Layer.VisitFolderRecursively(WideText(Start).Text(), [&](const TCHAR* Path, bool) {
    Seen.push_back(Relative(Path));
    // Answering false at "start/skip" ends the walk, and the walk then reports false.
    return Relative(Path) != "start/skip";
  }));
  // A false answer ends the walk: nothing below is listed.
  EXPECT_EQ(std::count(Seen.begin(), Seen.end(), "start/skip/below"), 0);

  Seen.clear();
  // A start folder that does not exist fails before any visit.
  EXPECT_FALSE(Layer.VisitFolderRecursively(At("missing").Text(), [&](const TCHAR* Path, bool) {
    Seen.push_back(Relative(Path));
    return true;
  }));
  EXPECT_TRUE(Seen.empty());
}

// A link back up would make the walk endless; every folder is entered once.
TEST_F(FileLayerTest, LinkCyclesEndTheWalk) {
  if (QUARNEL_PLATFORM_WINDOWS) {
    GTEST_SKIP() << "links on Windows need a privilege, and mingw's C++ library cannot make them";
  }
  std::filesystem::create_directories(Temp / "root/a/b");
  WriteFileText(Temp / "root/a/b/f.bin", "");
  // "up" leads back to root and "again" back into a, two cycles; "data" leads to a folder outside
  // root that no walk has entered.
  std::filesystem::create_directory_symlink(Temp / "root", Temp / "root/a/b/up");
  std::filesystem::create_directory_symlink(Temp / "root/a", Temp / "root/a/again");
  std::filesystem::create_directory(Temp / "data");
  WriteFileText(Temp / "data/kept.bin", "");
  std::filesystem::create_directory_symlink(Temp / "data", Temp / "root/data");
  const std::string Root = (Temp / "root").string();

  for (bool bConcurrent : {false, true}) {
    SCOPED_TRACE(bConcurrent);
    FRecordingVisitor Visitor(Root, bConcurrent);
    EXPECT_TRUE(Layer.VisitFolderRecursively(WideText(Root).Text(), Visitor));
    // Links are reported, and a link to a folder not yet entered is followed.
    EXPECT_EQ(Visitor.Sorted(), (std::vector<std::string>{"a/", "a/again/", "a/b/", "a/b/f.bin",
                                                          "a/b/up/", "data/", "data/kept.bin"}));
  }

  int32 Visits = 0;
  EXPECT_TRUE(Layer.VisitFolderWithInfoRecursively(WideText(Root).Text(),
                                                   [&](const TCHAR*, const FEntryInfo&) {
                                                     ++Visits;
                                                     return true;
                                                   }));
  // Each of the 7 entries listed above is visited once, cycles included.
  EXPECT_EQ(Visits, 7);

  TArray<FWideString> Found;
  Layer.ListFilesWithExtensionRecursively(Found, WideText(Root).Text(), u".bin");
  // f.bin and kept.bin, each once despite the cycles.
  EXPECT_EQ(Found.Num(), 2);
}

TEST_F(FileLayerTest, VisitFolderWithInfoRecursivelyIsDepthFirst) {
  std::filesystem::create_directories(Temp / "start/a/deep");
  std::filesystem::create_directories(Temp / "start/b");
  WriteFileText(Temp / "start/a/deep/f.bin", "12");
  std::vector<std::string> Seen;
  EXPECT_TRUE(Layer.VisitFolderWithInfoRecursively(
      At("start").Text(), [&](const TCHAR* Path, const FEntryInfo& Info) {
        // Sizes of -1 mark folders in the expected strings; f.bin holds two bytes.
        Seen.push_back(Relative(Path) + ":" + std::to_string(Info.Size));
        return true;
      }));
  // Whatever the listing order, "a" is followed at once by everything below it.
  const auto A = std::find(Seen.begin(), Seen.end(), "start/a:-1");
  ASSERT_NE(A, Seen.end());
  // Makes sure the three entries after "a" exist before they are read.
  ASSERT_LE(A + 3, Seen.end());
  EXPECT_EQ(*(A + 1), "start/a/deep:-1");
  EXPECT_EQ(*(A + 2), "start/a/deep/f.bin:2");
  // start/a, start/a/deep, f.bin and start/b.
  EXPECT_EQ(Seen.size(), 4u);
}

TEST_F(FileLayerTest, RemoveFolderTree) {
  std::filesystem::create_directories(Temp / "tree/a/b");
  WriteFileText(Temp / "tree/a/b/f.bin", "x");
  WriteFileText(Temp / "tree/locked.bin", "x");
  std::filesystem::create_directory(Temp / "outside");
  WriteFileText(Temp / "outside/precious.bin", "keep");
  // Links on Windows need a privilege, and mingw's C++ library cannot make them.
  if (!QUARNEL_PLATFORM_WINDOWS) {
    std::filesystem::create_directory_symlink(Temp / "outside", Temp / "tree/a/link");
  }
  // The tree removal must also get rid of a read-only file.
  ASSERT_TRUE(Layer.SetFileReadOnly(At("tree/locked.bin").Text(), true));

  EXPECT_TRUE(Layer.RemoveFolderTree(At("tree").Text()));
  EXPECT_FALSE(std::filesystem::exists(Temp / "tree"));
  // The link went; what it pointed to did not.
  EXPECT_EQ(ReadFileText(Temp / "outside/precious.bin"), "keep");

  // A file held open for writing keeps its folder.
  std::filesystem::create_directories(Temp / "busy");
  std::unique_ptr<IOpenFile> Writer = Layer.OpenForWrite(At("busy/held.bin").Text(), false, false);
  ASSERT_TRUE(Writer);
  // While Writer holds the file open, removal fails and the file stays; once it is released the
  // same call succeeds.
  EXPECT_FALSE(Layer.RemoveFolderTree(At("busy").Text()));
  EXPECT_TRUE(std::filesystem::exists(Temp / "busy/held.bin"));
  Writer.reset();
  EXPECT_TRUE(Layer.RemoveFolderTree(At("busy").Text()));
}

TEST_F(FileLayerTest, CopyOneFile) {
  // Over 1 MiB, so a failure at the second read still falls inside the copy.
  const std::string Contents = PatternText((1 << 20) + 5);
  WriteFileText(Temp / "source.bin", Contents);
  EXPECT_TRUE(Layer.CopyOneFile(At("copy.bin").Text(), At("source.bin").Text()));
  EXPECT_EQ(ReadFileText(Temp / "copy.bin"), Contents);
  EXPECT_FALSE(Layer.CopyOneFile(At("copy2.bin").Text(), At("missing.bin").Text()));
  // A failed copy leaves no destination file behind.
  EXPECT_FALSE(std::filesystem::exists(Temp / "copy2.bin"));

  // A copy cut short by a failed read or write is not reported as done.
  FFaultyFileLayer Faulty(Layer);
  Faulty.Plan.FailReadAt = 2;
  EXPECT_FALSE(Faulty.CopyOneFile(At("copy3.bin").Text(), At("source.bin").Text()));
  Faulty.Plan.FailReadAt = 0;
  // Plan counts the operations done so far, so Writes + 1 fails the very next write and Opens + 2
  // the second open from here.
  Faulty.Plan.FailWriteAt = Faulty.Plan.Writes + 1;
  EXPECT_FALSE(Faulty.CopyOneFile(At("copy4.bin").Text(), At("source.bin").Text()));
  Faulty.Plan.FailWriteAt = 0;
  Faulty.Plan.FailOpenAt = Faulty.Plan.Opens + 2;
  EXPECT_FALSE(Faulty.CopyOneFile(At("copy5.bin").Text(), At("source.bin").Text()));
}

TEST_F(FileLayerTest, CopyFolderTree) {
  std::filesystem::create_directories(Temp / "src/sub/src");
  WriteFileText(Temp / "src/top.bin", "1");
  WriteFileText(Temp / "src/sub/src/deep.bin", "2");
  WriteFileText(Temp / "dst-existing.bin", "");

  // A trailing separator on the source is accepted; dst is made from it.
  EXPECT_TRUE(Layer.CopyFolderTree(At("dst").Text(), At("src/").Text(), false));
  EXPECT_EQ(ReadFileText(Temp / "dst/top.bin"), "1");
  // Only the leading source folder is swapped, not a later folder of the same name.
  EXPECT_EQ(ReadFileText(Temp / "dst/sub/src/deep.bin"), "2");

  WriteFileText(Temp / "src/top.bin", "changed");
  // With true, the second copy replaces the existing dst/top.bin.
  EXPECT_TRUE(Layer.CopyFolderTree(At("dst").Text(), At("src").Text(), true));
  EXPECT_EQ(ReadFileText(Temp / "dst/top.bin"), "changed");

  EXPECT_FALSE(Layer.CopyFolderTree(At("dst2").Text(), At("missing").Text(), false));
  // The destination's missing parent folders are not created.
  EXPECT_FALSE(Layer.CopyFolderTree(At("no/such/dst").Text(), At("src").Text(), false));
}

TEST_F(FileLayerTest, ListFilesWithExtension) {
  // A folder named like a .txt file must not be listed as a file.
  std::filesystem::create_directories(Temp / "dir/sub.txt");
  WriteFileText(Temp / "dir/a.txt", "");
  WriteFileText(Temp / "dir/b.TXT", "");
  WriteFileText(Temp / "dir/c.bin", "");

  struct FCase {
    const TCHAR* Extension;
    std::vector<std::string> Expected;
  };
  // Matching is a case-sensitive suffix test: ".txt" misses b.TXT and "n" matches c.bin; empty or
  // null takes every file.
  const FCase Cases[] = {
      {u".txt", {"dir/a.txt"}},
      {u"", {"dir/a.txt", "dir/b.TXT", "dir/c.bin"}},
      {nullptr, {"dir/a.txt", "dir/b.TXT", "dir/c.bin"}},
      {u"n", {"dir/c.bin"}},
  };
  for (const FCase& C : Cases) {
    SCOPED_TRACE(testing::Message() << "row " << (&C - Cases));
    TArray<FWideString> Found;
    // Listing appends to what Found holds, so "kept" must stay first.
    Found.Emplace(u"kept");
    Layer.ListFilesWithExtension(Found, At("dir").Text(), C.Extension);
    ASSERT_GE(Found.Num(), 1);
    EXPECT_EQ(Utf8Text(Found[0]), "kept");
    std::vector<std::string> Names;
    for (int32 Index = 1; Index < Found.Num(); ++Index) {
      Names.push_back(Relative(Found[Index].Text()));
    }
    std::sort(Names.begin(), Names.end());
    EXPECT_EQ(Names, C.Expected);
  }
}

TEST_F(FileLayerTest, AbsolutePaths) {
  // ".." is collapsed when making a path for reading.
  EXPECT_EQ(Layer.AbsolutePathForReading(u"/a/b/../c"), FWideString(u"/a/c"));
  EXPECT_EQ(Layer.AbsolutePathForWriting(u"x"), MakeFullPath(u"x"));
  EXPECT_FALSE(Layer.SendToFileServer(u"message", [](const TCHAR*) {}));

  WriteFileText(Temp / "f.bin", "abcdef");
  std::unique_ptr<IAsyncReadFile> Async = Layer.OpenForAsyncRead(At("f.bin").Text());
  ASSERT_TRUE(Async);
  EXPECT_EQ(Async->FileLength(), 6);
  uint8 Bytes[2] = {};
  // Reads 2 bytes from offset 3 of "abcdef", so the first is 'd'.
  EXPECT_TRUE(Async->ReadAt(Bytes, 3, 2));
  EXPECT_EQ(Bytes[0], 'd');
  // Offset 5 with 2 bytes runs past the 6-byte end, so the read fails.
  EXPECT_FALSE(Async->ReadAt(Bytes, 5, 2));
  EXPECT_FALSE(Layer.OpenForAsyncRead(At("missing").Text()));
}
