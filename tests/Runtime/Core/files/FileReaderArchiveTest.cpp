#include "files/FileReaderArchive.h"

#include <gtest/gtest.h>

#include <string>

#include "FaultyFileLayer.h"
#include "FileContents.h"
#include "TempFolder.h"
#include "Utf8Text.h"
#include "files/PhysicalFileLayer.h"

namespace {

// A reader over a file of Size pattern bytes whose reads and seeks are counted.
class FileReaderArchiveTest : public testing::Test {
 protected:
  void Open(size_t Size, int64 BufferSize = 1024) {
    Contents = PatternText(Size);
    WriteFileText(Temp / "f.bin", Contents);
    const FWideString Path = WideText((Temp / "f.bin").string());
    std::unique_ptr<IOpenFile> File = Physical.OpenForRead(Path.Text(), false);
    ASSERT_TRUE(File);
    const int64 Length = File->FileLength();
    Reader = std::make_unique<FFileReaderArchive>(
        std::make_unique<FFaultyOpenFile>(std::move(File), Plan), Path.Text(), Length, BufferSize);
  }

  // Reads Count bytes and tells whether they are the file's bytes at the position before.
  bool ReadMatches(int64 Count) {
    const int64 Start = Reader->GetPosition();
    std::string Bytes(static_cast<size_t>(Count), '\0');
    Reader->SerializeBytes(Bytes.data(), Count);
    return !Reader->HasError() && Bytes == Contents.substr(Start, Count);
  }

  FTempFolder Temp;
  FPhysicalFileLayer Physical;
  FFileFaultPlan Plan;
  std::string Contents;
  std::unique_ptr<FFileReaderArchive> Reader;
};

}  // namespace

TEST_F(FileReaderArchiveTest, SmallReadsShareOneFill) {
  Open(42);
  EXPECT_TRUE(Reader->IsReading() && Reader->IsPersistent() && !Reader->IsWriting());
  EXPECT_EQ(Utf8Text(Reader->GetDisplayName()), (Temp / "f.bin").string());
  for (int32 Read = 0; Read < 21; ++Read) {
    ASSERT_TRUE(ReadMatches(2)) << Read;
  }
  EXPECT_EQ(Plan.Reads, 1);
  EXPECT_TRUE(Reader->IsAtEnd());

  // One byte more: the error flag, and the position stays.
  uint8 Byte = 0;
  Reader->SerializeBytes(&Byte, 1);
  EXPECT_TRUE(Reader->HasError());
  EXPECT_EQ(Reader->GetPosition(), 42);
  EXPECT_EQ(Plan.Reads, 1);
}

TEST_F(FileReaderArchiveTest, FillsAreBufferSized) {
  Open(3000);
  ASSERT_TRUE(ReadMatches(1000));
  ASSERT_TRUE(ReadMatches(100));
  EXPECT_EQ(Plan.Reads, 2);
  // The rest of the file in small steps costs one more fill, of the last 952 bytes.
  while (Reader->GetPosition() < 3000) {
    const int64 Left = 3000 - Reader->GetPosition();
    ASSERT_TRUE(ReadMatches(Left < 100 ? Left : 100));
  }
  EXPECT_EQ(Plan.Reads, 3);
  EXPECT_FALSE(Reader->HasError());
}

TEST_F(FileReaderArchiveTest, LargeReadsGoStraightThrough) {
  Open(5000);
  ASSERT_TRUE(ReadMatches(1024));
  ASSERT_TRUE(ReadMatches(3000));
  EXPECT_EQ(Plan.Reads, 2);
  ASSERT_TRUE(ReadMatches(10));
  EXPECT_EQ(Plan.Reads, 3);
  // Exactly the remaining bytes, through the buffer.
  ASSERT_TRUE(ReadMatches(5000 - 4034));
  EXPECT_EQ(Plan.Reads, 3);
}

TEST_F(FileReaderArchiveTest, FirstReadAfterFarSeekGoesStraightThrough) {
  Open(4096);
  ASSERT_TRUE(ReadMatches(2));
  EXPECT_EQ(Plan.Reads, 1);

  Reader->SeekTo(3000);
  ASSERT_TRUE(ReadMatches(2));
  EXPECT_EQ(Plan.Reads, 2);
  ASSERT_TRUE(ReadMatches(2));
  EXPECT_EQ(Plan.Reads, 3);
  ASSERT_TRUE(ReadMatches(90));
  EXPECT_EQ(Plan.Reads, 3);

  // Inside the window a seek costs no read.
  Reader->SeekTo(3010);
  ASSERT_TRUE(ReadMatches(20));
  EXPECT_EQ(Plan.Reads, 3);

  // A hint at the position fills at once and the read after it is served from the buffer.
  Reader->SeekTo(100);
  EXPECT_TRUE(Reader->ReadAhead(100, 2));
  EXPECT_EQ(Plan.Reads, 4);
  ASSERT_TRUE(ReadMatches(2));
  EXPECT_EQ(Plan.Reads, 4);

  // A seek past the end is not an error until the next read.
  Reader->SeekTo(5000);
  EXPECT_FALSE(Reader->HasError());
  uint8 Byte = 0;
  Reader->SerializeBytes(&Byte, 1);
  EXPECT_TRUE(Reader->HasError());
  EXPECT_EQ(Reader->GetPosition(), 5000);
}

TEST_F(FileReaderArchiveTest, EmptyFile) {
  Open(0);
  Reader->SerializeBytes(nullptr, 0);
  EXPECT_FALSE(Reader->HasError());
  EXPECT_EQ(Reader->GetTotalSize(), 0);
  uint8 Byte = 0;
  Reader->SerializeBytes(&Byte, 1);
  EXPECT_TRUE(Reader->HasError());
  EXPECT_EQ(Plan.Reads, 0);
}

TEST_F(FileReaderArchiveTest, FailedReadsRaiseTheError) {
  Open(2000);
  Plan.FailReadAt = 1;
  uint8 Bytes[4] = {};
  Reader->SerializeBytes(Bytes, 4);
  EXPECT_TRUE(Reader->HasError());
  EXPECT_FALSE(Reader->CloseArchive());

  Open(2000);
  Plan.FailReadAt = Plan.Reads + 1;
  std::string Large(1500, '\0');
  Reader->SerializeBytes(Large.data(), 1500);
  EXPECT_TRUE(Reader->HasError());
  EXPECT_EQ(Reader->GetPosition(), 1500);
}

TEST_F(FileReaderArchiveTest, BufferSizeRoundsUpToAPowerOfTwo) {
  Open(3000, 600);
  ASSERT_TRUE(ReadMatches(1));
  ASSERT_TRUE(ReadMatches(1022));
  EXPECT_EQ(Plan.Reads, 1);
  ASSERT_TRUE(ReadMatches(2));
  EXPECT_EQ(Plan.Reads, 2);
  EXPECT_TRUE(Reader->CloseArchive());
}
