#include "files/PendingFileTable.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "FileContents.h"
#include "TempFolder.h"
#include "Utf8Text.h"

// Published files go on removal, cleared ones stay; a full table or an overlong path publishes
// nothing rather than something wrong.
TEST(PendingFileTableTest, RemovesExactlyThePublishedFiles) {
  FTempFolder Temp;
  std::vector<int32> Slots;
  for (int32 Index = 0; Index < FPendingFileTable::SlotCount; ++Index) {
    const std::filesystem::path Path = Temp / std::string("f").append(std::to_string(Index));
    WriteFileText(Path, "x");
    Slots.push_back(FPendingFileTable::Publish(WideText(Path.string()).Text()));
    ASSERT_GE(Slots.back(), 0);
  }
  WriteFileText(Temp / "extra", "x");
  EXPECT_EQ(FPendingFileTable::Publish(WideText((Temp / "extra").string()).Text()), -1);
  FPendingFileTable::Clear(Slots[0]);
  FPendingFileTable::Clear(-1);
  const std::string LongName = (Temp / std::string(40000, 'a')).string();
  EXPECT_EQ(FPendingFileTable::Publish(WideText(LongName).Text()), -1);

  FPendingFileTable::RemoveAll();
  EXPECT_TRUE(std::filesystem::exists(Temp / "f0"));
  EXPECT_TRUE(std::filesystem::exists(Temp / "extra"));
  for (int32 Index = 1; Index < FPendingFileTable::SlotCount; ++Index) {
    EXPECT_FALSE(std::filesystem::exists(Temp / std::string("f").append(std::to_string(Index))))
        << Index;
    FPendingFileTable::Clear(Slots[Index]);
  }
  // A freed slot is handed out again.
  const int32 Again = FPendingFileTable::Publish(WideText((Temp / "extra").string()).Text());
  EXPECT_GE(Again, 0);
  FPendingFileTable::Clear(Again);
}
