/*
 * Tests FMemoryReader over a fixed ten-byte array. Reads copy from the current position and
 * advance it, and SeekTo moves it. A read that would leave the array raises the error, copies
 * nothing and does not move. Once the error is set, seeks still move the position but reads copy
 * nothing. SetLimitSize lowers the size that reads are checked against.
 */
#include "archives/MemoryReader.h"

#include <gtest/gtest.h>

namespace {
const TArray<uint8> TenBytes = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
}  // namespace

TEST(MemoryReaderTest, ReadsInOrderAndReportsItself) {
  FMemoryReader Reader(TenBytes);
  EXPECT_TRUE(Reader.IsReading());
  EXPECT_FALSE(Reader.IsWriting());
  EXPECT_FALSE(Reader.IsPersistent());
  EXPECT_EQ(Reader.GetDisplayName(), FWideString(u"FMemoryReader"));
  EXPECT_EQ(Reader.GetTotalSize(), 10);

  uint8 Read[4] = {};
  Reader.SerializeBytes(Read, 4);
  EXPECT_EQ(Read[3], 3);
  Reader.SeekTo(6);
  Reader.SerializeBytes(Read, 4);
  EXPECT_EQ(Read[0], 6);
  EXPECT_EQ(Read[3], 9);
  EXPECT_TRUE(Reader.IsAtEnd());
  EXPECT_FALSE(Reader.HasError());
  EXPECT_TRUE(Reader.CloseArchive());
}

TEST(MemoryReaderTest, ReadOutsideTheArrayFailsAndCopiesNothing) {
  struct FCase {
    int64 Offset;
    int64 Length;
  };
  const FCase Cases[] = {
      {8, 4}, {20, 1}, {10, 1}, {-5, 3}, {0, -1}, {0x7FFFFFFFFFFFFFFF, 1}, {1, 0x7FFFFFFFFFFFFFFF},
  };
  for (const FCase& C : Cases) {
    SCOPED_TRACE(testing::Message() << "offset " << C.Offset << " length " << C.Length);
    FMemoryReader Reader(TenBytes);
    Reader.SeekTo(C.Offset);
    uint8 Read[4] = {0xEE, 0xEE, 0xEE, 0xEE};
    Reader.SerializeBytes(Read, C.Length);
    EXPECT_TRUE(Reader.HasError());
    EXPECT_FALSE(Reader.CloseArchive());
    EXPECT_EQ(Reader.GetPosition(), C.Offset);
    EXPECT_EQ(Read[0], 0xEE);
  }
}

TEST(MemoryReaderTest, NothingMovesAfterAnError) {
  FMemoryReader Reader(TenBytes);
  Reader.SeekTo(20);
  uint8 Byte = 0xEE;
  // A zero-length read is not checked against the end, so even at offset 20 it raises nothing.
  Reader.SerializeBytes(&Byte, 0);
  EXPECT_FALSE(Reader.HasError());

  Reader.SerializeBytes(&Byte, 1);
  ASSERT_TRUE(Reader.HasError());
  // After the error the seek still moves to 0, but the next read leaves Byte untouched and stays
  // at 0.
  Reader.SeekTo(0);
  Reader.SerializeBytes(&Byte, 1);
  EXPECT_EQ(Byte, 0xEE);
  EXPECT_EQ(Reader.GetPosition(), 0);
}

TEST(MemoryReaderTest, LimitCapsTheTotalSize) {
  FMemoryReader Reader(TenBytes);
  Reader.SetLimitSize(4);
  EXPECT_EQ(Reader.GetTotalSize(), 4);
  uint8 Read[5] = {};
  Reader.SerializeBytes(Read, 5);
  EXPECT_TRUE(Reader.HasError());
}
