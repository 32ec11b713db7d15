/*
 * Tests FAsyncReader, which fills a ring buffer from a source archive and hands the bytes out
 * either by copy (SerializeBytes) or in place (PeekBytes, then ReleaseBytes). Each test wraps an
 * FPatternSource or memory reader of numbered bytes in a reader, and IsPattern or MakePattern then
 * catches bytes that come out of order, twice or not at all. Before taking bytes, the consumer
 * calls WaitForAvailableBytes or GetAvailableBytes. The cases cover ring capacity, when a source
 * failure becomes visible, destruction during a read, small sources read on the consumer's call,
 * and running without threads.
 */
#include "AsyncReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "AsyncTestArchives.h"
#include "archives/MemoryReader.h"
#include "commandline/CoreCommandLine.h"
#include "threads/Sleep.h"

namespace {

// Timeout for waits that are meant to succeed, long enough that a slow fill on a loaded machine
// does not read as a failure.
constexpr float PatientSeconds = 10.0f;

// Takes every byte out the way the tool does: wait for some, take at most Chunk.
std::vector<uint8> ReadAll(FAsyncReader& Reader, int64 Total, int64 Chunk) {
  std::vector<uint8> Bytes;
  // Sized once to Chunk; the min on Count keeps every copy within it.
  std::vector<uint8> Piece(static_cast<size_t>(Chunk));
  while (static_cast<int64>(Bytes.size()) < Total) {
    // Waits for one byte rather than a full Chunk, so a tail shorter than Chunk does not stall; on
    // timeout the loop stops, and the caller's size check shows the shortfall.
    if (!Reader.WaitForAvailableBytes(1, PatientSeconds)) {
      ADD_FAILURE() << "no bytes after " << Bytes.size();
      break;
    }
    // With a 16-byte ring and Chunk 5, at most 15 bytes are ever available, so each pass takes
    // min(available, 5).
    const int64 Count = std::min(Reader.GetAvailableBytes(), Chunk);
    Reader.SerializeBytes(Piece.data(), Count);
    Bytes.insert(Bytes.end(), Piece.begin(), Piece.begin() + Count);
  }
  return Bytes;
}

}  // namespace

TEST(AsyncReaderTest, DeliversTheWholeSourceInOrder) {
  struct FCase {
    int64 SourceSize;
    int32 BufferSize;
    int64 Chunk;
  };
  // Rows: an empty source, one byte short of the ring, exactly the ring size, a tiny ring, and a
  // large source taken in 4093-byte pieces that never line up with the 65536-byte ring.
  const FCase Cases[] = {
      {0, 65536, 65536},     {65535, 65536, 65536},
      {65536, 65536, 65536}, {100, 16, 5},  // wraps around the end of the buffer many times
      {300000, 65536, 4093},
  };
  for (const FCase& C : Cases) {
    SCOPED_TRACE(testing::Message() << "row " << (&C - Cases));
    FPatternSource Source(C.SourceSize);
    FAsyncReader Reader(Source, C.BufferSize, ~0ull);
    const std::vector<uint8> Bytes = ReadAll(Reader, C.SourceSize, C.Chunk);
    EXPECT_EQ(static_cast<int64>(Bytes.size()), C.SourceSize);
    EXPECT_TRUE(IsPattern(Bytes));
    // Once the source is used up, a wait for more must fail rather than report stale ring bytes.
    EXPECT_FALSE(Reader.WaitForAvailableBytes(1, PatientSeconds)) << "nothing more comes";
    EXPECT_EQ(Reader.GetAvailableBytes(), 0);
    EXPECT_FALSE(Reader.HasError());
  }
}

// The tool's way: write each piece from where it lies in the ring, then hand it back.
TEST(AsyncReaderTest, HandsOutPiecesInPlaceInOrder) {
  struct FCase {
    int64 SourceSize;
    int32 BufferSize;
    int64 Chunk;
  };
  const FCase Cases[] = {
      {1000, 65536, 1000},     // fits the ring: read by the consumer's own call
      {300000, 65536, 65536},  // whole steps, wrapping around the end
      {300000, 65536, 777},    // pieces cut short of a step, so the steps drift off the end
      {100, 16, 3},
  };
  for (const FCase& C : Cases) {
    SCOPED_TRACE(testing::Message() << "row " << (&C - Cases));
    FPatternSource Source(C.SourceSize);
    FAsyncReader Reader(Source, C.BufferSize, ~0ull);
    std::vector<uint8> Bytes;
    while (static_cast<int64>(Bytes.size()) < C.SourceSize) {
      ASSERT_TRUE(Reader.WaitForAvailableBytes(1, PatientSeconds)) << "after " << Bytes.size();
      uint8* Piece = nullptr;
      // A peek can stop at the end of the ring while more bytes sit wrapped at its start; capping
      // at Chunk and releasing only Count leaves the rest for the next peek.
      const int64 Count = std::min(Reader.PeekBytes(Piece), C.Chunk);
      ASSERT_GT(Count, 0);
      Bytes.insert(Bytes.end(), Piece, Piece + Count);
      Reader.ReleaseBytes(Count);
    }
    EXPECT_EQ(static_cast<int64>(Bytes.size()), C.SourceSize);
    EXPECT_TRUE(IsPattern(Bytes));
    EXPECT_FALSE(Reader.HasError());
  }
}

TEST(AsyncReaderTest, ReadsFromAMemoryReaderAtItsPosition) {
  TArray<uint8> Bytes;
  for (int32 Index = 0; Index < 1000; ++Index) {
    Bytes.Add(PatternByte(Index));
  }
  FMemoryReader Source(Bytes);
  // A 256-byte ring over a 1000-byte source, so the memory reader is read in several fills, each
  // from where the last one stopped.
  FAsyncReader Reader(Source, 256, ~0ull);
  EXPECT_TRUE(IsPattern(ReadAll(Reader, 1000, 100)));
}

TEST(AsyncReaderTest, OneByteOfTheRingAlwaysStaysFree) {
  FPatternSource Source(65536);
  FAsyncReader Reader(Source, 65536, ~0ull);
  // A 65536-byte ring holds at most 65535 bytes, so this wait can be met but the next one cannot.
  ASSERT_TRUE(Reader.WaitForAvailableBytes(65535, PatientSeconds));
  EXPECT_FALSE(Reader.WaitForAvailableBytes(65536, 0.05f)) << "the last byte has no room";
  uint8 First = 0;
  Reader.SerializeBytes(&First, 1);
  EXPECT_EQ(First, PatternByte(0));
  // Taking one byte frees the slot that the source's last byte needs.
  ASSERT_TRUE(Reader.WaitForAvailableBytes(65535, PatientSeconds)) << "the last byte came in";
  std::vector<uint8> Rest(65535);
  Reader.SerializeBytes(Rest.data(), 65535);
  // Bytes 1 to 65535 in order show that the ring wrapped correctly.
  EXPECT_EQ(Rest, MakePattern(1, 65535));
}

TEST(AsyncReaderTest, ShortRequestCopiesNothing) {
  FPatternSource Source(1000);
  FAsyncReader Reader(Source, 65536, ~0ull);
  ASSERT_TRUE(Reader.WaitForAvailableBytes(1000, PatientSeconds));
  std::vector<uint8> Bytes(1001, 0xEE);
  // Asking for 1001 bytes when 1000 are there: the test expects nothing copied, nothing consumed
  // and no error.
  Reader.SerializeBytes(Bytes.data(), 1001);
  EXPECT_EQ(std::count(Bytes.begin(), Bytes.end(), 0xEE), 1001);
  EXPECT_EQ(Reader.GetAvailableBytes(), 1000);
  EXPECT_FALSE(Reader.HasError());
  Reader.SerializeBytes(Bytes.data(), 1000);
  Bytes.resize(1000);
  EXPECT_TRUE(IsPattern(Bytes));
}

TEST(AsyncReaderTest, SourceErrorShowsAfterTheReadThatTakesItsBytes) {
  // A ring of 1000 bytes: the failing read (from byte 2500) comes in a later fill.
  FPatternSource Source(5000, 2500);
  // The error flag is checked before each 100-byte take, so the loop stops at the first take after
  // the flag goes up.
  FAsyncReader Reader(Source, 1000, ~0ull);
  std::vector<uint8> Piece(100);
  int64 Taken = 0;
  while (Taken < 5000 && !Reader.HasError()) {
    ASSERT_TRUE(Reader.WaitForAvailableBytes(100, PatientSeconds));
    Reader.SerializeBytes(Piece.data(), 100);
    Taken += 100;
  }
  EXPECT_TRUE(Reader.HasError());
  // More than a ring's worth was taken before the flag showed, so fills before the failing read
  // were delivered without it.
  EXPECT_GT(Taken, 1000) << "bytes read before the failure came through clean";
}

TEST(AsyncReaderTest, SourceErrorShowsOnThePeekThatFindsItsBytes) {
  FPatternSource Source(5000, 2500);
  FAsyncReader Reader(Source, 1000, ~0ull);
  int64 Taken = 0;
  while (Taken < 5000 && !Reader.HasError()) {
    ASSERT_TRUE(Reader.WaitForAvailableBytes(1, PatientSeconds));
    uint8* Piece = nullptr;
    const int64 Count = Reader.PeekBytes(Piece);
    // The peek that reaches bytes from the failing read raises the flag, so its piece is neither
    // checked nor released.
    if (!Reader.HasError()) {
      EXPECT_EQ(std::vector<uint8>(Piece, Piece + Count), MakePattern(Taken, Count));
      Reader.ReleaseBytes(Count);
      Taken += Count;
    }
  }
  EXPECT_TRUE(Reader.HasError());
  // The failing read is the one covering byte 2500, so every clean piece ends at or before it.
  EXPECT_LE(Taken, 2500) << "no piece read with the failure was handed out clean";
}

TEST(AsyncReaderTest, DestructionWaitsForTheReadUnderWay) {
  // A 1 MiB source with no failure point, where each read takes at least 30 ms.
  FPatternSource Source(1 << 20, -1, std::chrono::milliseconds(30));
  {
    FAsyncReader Reader(Source, 65536, ~0ull);
    // Destroys the reader only once a read has started, so a read may still be running at that
    // moment.
    while (Source.Reads == 0) {
      SleepSeconds(0.001f);
    }
  }
  EXPECT_FALSE(Source.bInRead);
  const int32 ReadsAtEnd = Source.Reads;
  // Waits longer than one read's delay: an unchanged count means no read started after
  // destruction.
  SleepSeconds(0.05f);
  EXPECT_EQ(Source.Reads, ReadsAtEnd) << "the thread has ended";
}

// A thread would only make the consumer wait for the one read a small source needs.
TEST(AsyncReaderTest, SourceThatFitsTheRingIsReadByTheConsumer) {
  // 65535 bytes fit the 65536-byte ring with its one free byte; 65536 do not.
  FPatternSource Small(65535);
  FPatternSource Large(65536);
  FAsyncReader SmallReader(Small, 65536, ~0ull);
  FAsyncReader LargeReader(Large, 65536, ~0ull);
  ASSERT_TRUE(LargeReader.WaitForAvailableBytes(65535, PatientSeconds)) << "read ahead";
  EXPECT_EQ(Small.Reads, 0) << "nothing read ahead";
  // No read has happened yet, but the query still reports the whole source, so the consumer's own
  // call does the read.
  EXPECT_EQ(SmallReader.GetAvailableBytes(), 65535);
  EXPECT_TRUE(IsPattern(ReadAll(SmallReader, 65535, 65535)));
  // One read covered the whole small source.
  EXPECT_EQ(Small.Reads, 1);
}

// Runs in a child process, since the stored command line and its thread setting stay for the
// life of the process.
TEST(AsyncReaderTest, WorksWithoutThreads) {
  // The exit code is 0 only if every check holds: no read ahead after 20 ms, the first query
  // capped at the ring's 65535 bytes, and all 200000 bytes in order with none left over.
  EXPECT_EXIT(
      {
        StoreCommandLine(u"-nothreading");
        FPatternSource Source(200000);
        FAsyncReader Reader(Source, 65536, ~0ull);
        SleepSeconds(0.02f);
        const bool bNothingReadAhead = Source.Reads == 0;
        // Each copy fills first, but only as far as the ring holds.
        const bool bAvailableFits = Reader.GetAvailableBytes() == 65535;
        const std::vector<uint8> Bytes = ReadAll(Reader, 200000, 65536);
        std::exit(bNothingReadAhead && bAvailableFits && Bytes.size() == 200000 &&
                          IsPattern(Bytes) && !Reader.HasError() && Reader.GetAvailableBytes() == 0
                      ? 0
                      : 1);
      },
      testing::ExitedWithCode(0), "");
}
