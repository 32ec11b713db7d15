/*
 * Tests FMemoryWriter over a caller's byte array. Writes land at the current position: they
 * overwrite what is there, grow the array when they pass its end, and fill any gap left by seeking
 * past the end with zeros. Writes that cannot be placed raise the error and leave the array empty.
 */
#include "archives/MemoryWriter.h"

#include <gtest/gtest.h>

TEST(MemoryWriterTest, WritesOverwritesAndFillsGaps) {
  TArray<uint8> Bytes;
  FMemoryWriter Writer(Bytes);
  EXPECT_TRUE(Writer.IsWriting());
  EXPECT_FALSE(Writer.IsReading());

  uint8 Data[3] = {1, 2, 3};
  Writer.SerializeBytes(Data, 3);
  Writer.SeekTo(1);
  Writer.SerializeBytes(Data, 1);
  Writer.SeekTo(5);
  Writer.SerializeBytes(Data + 2, 1);
  // The bytes go 1 2 3, then the second becomes 1, then 3 is written at index 5, which zero-fills
  // indices 3 and 4.
  EXPECT_EQ(Bytes, (TArray<uint8>{1, 1, 3, 0, 0, 3}));
  EXPECT_EQ(Writer.GetPosition(), 6);
  EXPECT_EQ(Writer.GetTotalSize(), 6);
  EXPECT_FALSE(Writer.HasError());
}

TEST(MemoryWriterTest, ImpossibleWritesFail) {
  struct FCase {
    int64 Offset;
    int64 Length;
  };
  // 0x7FFFFFFF + 1 ends at 0x80000000, one past the largest int32.
  const FCase Cases[] = {{0, -1}, {-1, 1}, {0x7FFFFFFF, 1}, {0x7FFFFFFFFFFFFFFF, 1}};
  for (const FCase& C : Cases) {
    SCOPED_TRACE(testing::Message() << "offset " << C.Offset << " length " << C.Length);
    TArray<uint8> Bytes;
    FMemoryWriter Writer(Bytes);
    Writer.SeekTo(C.Offset);
    uint8 Byte = 1;
    Writer.SerializeBytes(&Byte, C.Length);
    EXPECT_TRUE(Writer.HasError());
    EXPECT_EQ(Bytes.Num(), 0);
  }
}
