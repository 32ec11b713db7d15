#include "files/FileWriterArchive.h"

#include <gtest/gtest.h>

#include <string>

#include "FaultyFileLayer.h"
#include "FileContents.h"
#include "TempFolder.h"
#include "Utf8Text.h"
#include "files/PhysicalFileLayer.h"

namespace {

// A writer over a new file whose writes and flushes are counted.
class FileWriterArchiveTest : public testing::Test {
 protected:
  void SetUp() override {
    const FWideString Path = WideText((Temp / "f.bin").string());
    // Shared for reading, so that the test sees what reached the file while the writer holds it.
    std::unique_ptr<IOpenFile> File = Physical.OpenForWrite(Path.Text(), false, true);
    ASSERT_TRUE(File);
    Writer = std::make_unique<FFileWriterArchive>(
        std::make_unique<FFaultyOpenFile>(std::move(File), Plan), Path.Text(), 0, 2, 4096);
  }

  void Write(const std::string& Bytes) {
    std::string Copy = Bytes;
    Writer->SerializeBytes(Copy.data(), static_cast<int64>(Copy.size()));
  }

  std::string OnDisk() const { return ReadFileText(Temp / "f.bin"); }

  FTempFolder Temp;
  FPhysicalFileLayer Physical;
  FFileFaultPlan Plan;
  std::unique_ptr<FFileWriterArchive> Writer;
};

}  // namespace

TEST_F(FileWriterArchiveTest, LargeWritesGoStraightThrough) {
  EXPECT_TRUE(Writer->IsWriting() && Writer->IsPersistent() && !Writer->IsReading());
  Write(PatternText(4096));
  EXPECT_EQ(Plan.Writes, 1);
  EXPECT_EQ(OnDisk(), PatternText(4096));

  // Nothing was buffered, so no flush to disk is asked for.
  Writer->FlushArchive();
  EXPECT_EQ(Plan.FlushesToDisk, 0);
  EXPECT_EQ(Plan.Writes, 1);

  // A large write first writes out what the buffer holds.
  Write("ab");
  Write(PatternText(5000));
  EXPECT_EQ(Plan.Writes, 3);
  EXPECT_EQ(Writer->GetPosition(), 4096 + 2 + 5000);
  EXPECT_EQ(OnDisk(), PatternText(4096) + "ab" + PatternText(5000));
}

TEST_F(FileWriterArchiveTest, ExactFillLeavesTheBufferFull) {
  Write(PatternText(4095));
  Write("z");
  EXPECT_EQ(Plan.Writes, 0);
  EXPECT_EQ(Writer->GetPosition(), 4096);
  EXPECT_EQ(OnDisk(), "");

  Writer->FlushArchive();
  EXPECT_EQ(Plan.Writes, 1);
  EXPECT_EQ(Plan.FlushesToDisk, 1);
  EXPECT_EQ(OnDisk(), PatternText(4095) + "z");
}

TEST_F(FileWriterArchiveTest, SmallWritesSpillInBufferSizedWrites) {
  for (int32 Step = 0; Step < 100; ++Step) {
    Write(PatternText(100));
  }
  // 10000 bytes: two full buffers written out, 1808 bytes still held.
  EXPECT_EQ(Plan.Writes, 2);
  EXPECT_EQ(OnDisk().size(), 8192u);
  EXPECT_EQ(Writer->GetTotalSize(), 10000);
  EXPECT_EQ(Plan.Writes, 3);
  EXPECT_TRUE(Writer->CloseArchive());
  std::string Expected;
  for (int32 Step = 0; Step < 100; ++Step) {
    Expected += PatternText(100);
  }
  EXPECT_EQ(OnDisk(), Expected);
}

TEST_F(FileWriterArchiveTest, SeekRewritesTheStart) {
  Write(PatternText(100));
  Writer->SeekTo(0);
  EXPECT_EQ(Writer->GetPosition(), 0);
  Write("0123456789");
  EXPECT_TRUE(Writer->CloseArchive());
  EXPECT_EQ(OnDisk(), "0123456789" + PatternText(100).substr(10));
}

TEST_F(FileWriterArchiveTest, DestructionFlushesAndCloses) {
  Write("hello");
  Writer.reset();
  EXPECT_EQ(OnDisk(), "hello");
  EXPECT_EQ(Plan.Writes, 1);
  EXPECT_EQ(Plan.FlushesToDisk, 0);
}

TEST_F(FileWriterArchiveTest, FailedWritesRaiseTheErrorAndGoOn) {
  Plan.FailWriteAt = 1;
  Write("lost");
  Writer->FlushArchive();
  EXPECT_TRUE(Writer->HasError());
  EXPECT_EQ(Plan.FlushesToDisk, 0);
  // The failed bytes are dropped; later writes still run.
  Write("kept");
  EXPECT_FALSE(Writer->CloseArchive());
  EXPECT_EQ(OnDisk(), "kept");

  SetUp();
  Plan.FailWriteAt = Plan.Writes + 1;
  Write(PatternText(5000));
  EXPECT_TRUE(Writer->HasError());
  EXPECT_EQ(Writer->GetPosition(), 5000);
}
