#include "files/PendingFileTable.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "FileContents.h"
#include "TempFolder.h"
#include "Utf8Text.h"
#include "files/FileLayer.h"

// Published files go on removal, cleared ones stay; a full table or an overlong name publishes
// nothing rather than something wrong.
TEST(PendingFileTableTest, RemovesExactlyThePublishedFiles) {
  FTempFolder Temp;
  IPlatformFileLayer& Layer = GetTopFileLayer();
  const std::unique_ptr<IOpenFolder> Folder = Layer.OpenFolder(WideText(Temp.Path().string()).Text());
  ASSERT_TRUE(Folder);
  const auto Name = [](int32 Index) { return std::string("f").append(std::to_string(Index)); };
  std::vector<int32> Slots;
  for (int32 Index = 0; Index < FPendingFileTable::SlotCount; ++Index) {
    WriteFileText(Temp / Name(Index), "x");
    Slots.push_back(FPendingFileTable::Publish(*Folder, WideText(Name(Index)).Text()));
    ASSERT_GE(Slots.back(), 0);
  }
  WriteFileText(Temp / "extra", "x");
  EXPECT_EQ(FPendingFileTable::Publish(*Folder, u"extra"), -1);
  FPendingFileTable::Clear(Slots[0]);
  FPendingFileTable::Clear(-1);
  EXPECT_EQ(FPendingFileTable::Publish(*Folder, WideText(std::string(40000, 'a')).Text()), -1);

  FPendingFileTable::RemoveAll();
  EXPECT_TRUE(std::filesystem::exists(Temp / "f0"));
  EXPECT_TRUE(std::filesystem::exists(Temp / "extra"));
  for (int32 Index = 1; Index < FPendingFileTable::SlotCount; ++Index) {
    EXPECT_FALSE(std::filesystem::exists(Temp / Name(Index))) << Index;
    FPendingFileTable::Clear(Slots[Index]);
  }
  // A freed slot is handed out again.
  const int32 Again = FPendingFileTable::Publish(*Folder, u"extra");
  EXPECT_GE(Again, 0);
  FPendingFileTable::Clear(Again);
}
