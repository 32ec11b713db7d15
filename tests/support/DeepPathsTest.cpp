// The deep tree helpers on a tree deeper than the longest path Linux takes whole, and their
// removal of read-only entries and links.
#include "DeepPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "FileContents.h"
#include "PlatformSetup.h"
#include "TempFolder.h"

namespace fs = std::filesystem;

namespace {

// Levels names of Length bytes, each starting with its level, so that levels mixed up show.
std::vector<std::string> DeepChain(int Levels, size_t Length) {
  std::vector<std::string> Chain;
  for (int Level = 0; Level < Levels; ++Level) {
    const std::string Mark = std::to_string(Level) + "-";
    Chain.push_back(Mark + std::string(Length - Mark.size(), 'n'));
  }
  return Chain;
}

}  // namespace

TEST(DeepPathsTest, BuildsListsAndRemovesADeepTree) {
#if QUARNEL_PLATFORM_WINDOWS
  // The standard library's folder listing built with MinGW stops at MAX_PATH's 260 characters,
  // even in the \\?\ form, so the tree stays short of it there.
  const int Levels = 4;
  const size_t Length = 30;
#else
  // About 6,000 bytes, past PATH_MAX's 4,096.
  const int Levels = 30;
  const size_t Length = 200;
#endif
  FTempFolder Temp;
  const std::vector<std::string> Folders = DeepChain(Levels, Length);
  ASSERT_TRUE(CreateDeepFolders(Temp.Path(), Folders));
  EXPECT_TRUE(CreateDeepFolders(Temp.Path(), Folders)) << "folders already there are kept";
  std::vector<std::string> File = Folders;
  File.push_back("bottom.bin");
  // Longer than one read, then shorter: the second write leaves none of the first behind.
  ASSERT_TRUE(WriteDeepFile(Temp.Path(), File, PatternText(200000)));
  EXPECT_TRUE(ReadDeepFile(Temp.Path(), File) == PatternText(200000));
  ASSERT_TRUE(WriteDeepFile(Temp.Path(), File, "short"));
  EXPECT_EQ(ReadDeepFile(Temp.Path(), File), "short");

  std::vector<FDeepEntry> Expected;
  for (size_t Count = 1; Count <= Folders.size(); ++Count) {
    Expected.push_back({{Folders.begin(), Folders.begin() + Count}, EDeepEntryKind::Folder});
  }
  Expected.push_back({File, EDeepEntryKind::File});
  EXPECT_TRUE(ListDeepTree(Temp.Path()) == Expected);

  EXPECT_TRUE(RemoveDeepTree(Temp / Folders[0]));
  EXPECT_FALSE(fs::exists(fs::symlink_status(Temp / Folders[0])));
  EXPECT_TRUE(ListDeepTree(Temp.Path()) == std::vector<FDeepEntry>());
}

// Read-only entries go, and links too, never entered: what they lead to keeps its entries and its
// mode.
TEST(DeepPathsTest, RemovalTakesReadOnlyEntriesAndNeverFollowsLinks) {
  FTempFolder Temp;
  ASSERT_TRUE(CreateDeepFolders(Temp.Path(), {"outside"}));
  ASSERT_TRUE(WriteDeepFile(Temp.Path(), {"outside", "kept.bin"}, "kept"));
  ASSERT_TRUE(CreateDeepFolders(Temp.Path(), {"tree", "locked"}));
  ASSERT_TRUE(WriteDeepFile(Temp.Path(), {"tree", "locked", "a.bin"}, "a"));
  std::vector<FDeepEntry> Expected = {
      {{"locked"}, EDeepEntryKind::Folder},
      {{"locked", "a.bin"}, EDeepEntryKind::File},
  };
#if QUARNEL_PLATFORM_POSIX
  // Windows lets only a privileged user make links.
  fs::create_directory_symlink(Temp / "outside", Temp / "tree/folder-link");
  fs::create_symlink(Temp / "outside/kept.bin", Temp / "tree/file-link");
  Expected.insert(Expected.begin(),
                  {{{"file-link"}, EDeepEntryKind::Link}, {{"folder-link"}, EDeepEntryKind::Link}});
#endif
  EXPECT_TRUE(ListDeepTree(Temp / "tree") == Expected);

  const fs::perms ReadOnlyFolder = fs::perms::owner_read | fs::perms::owner_exec;
  fs::permissions(Temp / "outside/kept.bin", fs::perms::owner_read);
  fs::permissions(Temp / "outside", ReadOnlyFolder);
  fs::permissions(Temp / "tree/locked/a.bin", fs::perms::owner_read);
  // Mode 000 on POSIX; the read-only attribute alone on Windows.
  fs::permissions(Temp / "tree/locked", fs::perms::none);
  fs::permissions(Temp / "tree", ReadOnlyFolder);
  EXPECT_TRUE(RemoveDeepTree(Temp / "tree"));
  EXPECT_FALSE(fs::exists(fs::symlink_status(Temp / "tree")));
  EXPECT_EQ(ReadFileText(Temp / "outside/kept.bin"), "kept");
#if QUARNEL_PLATFORM_POSIX
  for (const char* Name : {"outside", "outside/kept.bin"}) {
    EXPECT_EQ(fs::status(Temp / Name).permissions() & fs::perms::owner_write, fs::perms::none)
        << Name << " was given its owner's rights back through a link";
  }
#endif
}
