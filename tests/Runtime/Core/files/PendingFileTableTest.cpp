#include "files/PendingFileTable.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "FileContents.h"
#include "TempFolder.h"
#include "Utf8Text.h"
#include "files/FileLayer.h"
#include "files/PendingFileSlotsInternal.h"

// Published files go on removal, cleared ones stay; a full table or an overlong name publishes
// nothing rather than something wrong.
TEST(PendingFileTableTest, RemovesExactlyThePublishedFiles) {
  FTempFolder Temp;
  IPlatformFileLayer& Layer = GetTopFileLayer();
  const std::unique_ptr<IOpenFolder> Folder =
      Layer.OpenFolder(WideText(Temp.Path().string()).Text());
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

// The stop's steps, on slots of their own: an owner part-way through making its file is waited
// for, and its file removed once made; once stopping, nothing more is published; and an owner
// that never settles holds the stop up only until the wait gives up.
TEST(PendingFileTableTest, StopWaitsForFilesBeingMade) {
  struct FRecord {
    int32 Number;
  };
  for (const bool bSettles : {true, false}) {
    SCOPED_TRACE(bSettles ? "owner settles" : "owner never settles");
    TPendingFileSlots<FRecord> Slots;
    const int32 Cleared = Slots.Publish([](FRecord& Record) {
      Record.Number = 1;
      return true;
    });
    Slots.Settle(Cleared);
    Slots.Clear(Cleared);
    std::atomic<bool> bMade{false};
    const int32 Slot = Slots.Publish([](FRecord& Record) {
      Record.Number = 2;
      return true;
    });
    ASSERT_GE(Slot, 0);
    std::thread Owner([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      bMade = true;
      if (bSettles) {
        Slots.Settle(Slot);
      }
    });
    std::vector<int32> Removed;
    bool bMadeWhenRemoved = false;
    int32 Waits = 0;
    Slots.Stop(
        [&] {
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
          return ++Waits < 200;
        },
        [&](const FRecord& Record) {
          Removed.push_back(Record.Number);
          bMadeWhenRemoved = bMade;
        });
    Owner.join();
    EXPECT_EQ(Removed, std::vector<int32>{2});
    EXPECT_TRUE(bMadeWhenRemoved || !bSettles);
    EXPECT_EQ(Waits >= 200, !bSettles);
    EXPECT_EQ(Slots.Publish([](FRecord&) { return true; }), FPendingFileTable::Stopped);
    // The owner frees its slot once the stop has removed it.
    Slots.Clear(Slot);
  }
}
