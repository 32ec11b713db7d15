#include "AsyncWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "AsyncTestArchives.h"
#include "ThreadTestPlatform.h"
#include "commandline/CoreCommandLine.h"
#include "threads/ExitRequest.h"
#include "threads/Sleep.h"

namespace {

// Writes the pattern bytes [First, First + Count) through the writer.
void WritePattern(FAsyncWriter& Writer, int64 First, int64 Count) {
  std::vector<uint8> Bytes = MakePattern(First, Count);
  Writer.SerializeBytes(Bytes.data(), Count);
}

template <typename Predicate>
bool WaitUntil(Predicate&& Done) {
  for (int32 Round = 0; Round < 10000 && !Done(); ++Round) {
    SleepSeconds(0.001f);
  }
  return Done();
}

}  // namespace

TEST(AsyncWriterTest, SecondWriteThatFillsTheRestDrainsFirst) {
  // Every inner write takes 20 ms, so the thread is still busy when the second write comes.
  FRecordingArchive Inner(0, std::chrono::milliseconds(20));
  {
    FAsyncWriter Writer(Inner);
    WritePattern(Writer, 0, 65536);
    WritePattern(Writer, 65536, 65536);
    EXPECT_GE(Inner.Received, 65536) << "the first write was out before the second went in";
    EXPECT_EQ(Writer.GetBufferSize(), FAsyncWriter::InitialBufferSize);
  }
  const std::vector<uint8> Bytes = Inner.TakeBytes();
  EXPECT_EQ(Bytes.size(), 131072u);
  EXPECT_TRUE(IsPattern(Bytes));
}

TEST(AsyncWriterTest, WriteAsLargeAsTheBufferGrowsIt) {
  FRecordingArchive Inner;
  FAsyncWriter Writer(Inner);
  WritePattern(Writer, 0, 10);
  WritePattern(Writer, 10, 200000);
  EXPECT_EQ(Writer.GetBufferSize(), 200001);
  WritePattern(Writer, 200010, 131072);
  EXPECT_EQ(Writer.GetBufferSize(), 200001) << "later writes that fit keep the size";
  Writer.FlushArchive();
  const std::vector<uint8> Bytes = Inner.TakeBytes();
  EXPECT_EQ(Bytes.size(), 331082u);
  EXPECT_TRUE(IsPattern(Bytes));
}

// The tool's way: fill the room the writer reserves, in place, then commit what was filled.
TEST(AsyncWriterTest, ReservedRoomFilledInPlaceArrivesInOrder) {
  struct FCase {
    int32 BufferSize;
    int64 Total;
    int64 Chunk;
    int32 WriteDelayMilliseconds;
  };
  const FCase Cases[] = {
      {65536, 1 << 20, 1 << 20, 1},  // a slow inner archive: the caller waits for room
      {65536, 300000, 1000, 0},      // commits cut short of a step
      {16, 1000, 7, 0},
  };
  for (const FCase& C : Cases) {
    SCOPED_TRACE(testing::Message() << "row " << (&C - Cases));
    FRecordingArchive Inner(0, std::chrono::milliseconds(C.WriteDelayMilliseconds));
    {
      FAsyncWriter Writer(Inner, C.BufferSize);
      for (int64 Written = 0; Written < C.Total;) {
        int64 Room = 0;
        uint8* Place = Writer.ReserveBytes(Room);
        ASSERT_NE(Place, nullptr);
        ASSERT_GT(Room, 0);
        ASSERT_LT(Room, C.BufferSize) << "one byte of the ring stays free";
        const int64 Count = std::min({Room, C.Chunk, C.Total - Written});
        const std::vector<uint8> Bytes = MakePattern(Written, Count);
        std::copy(Bytes.begin(), Bytes.end(), Place);
        Writer.CommitBytes(Count);
        Written += Count;
      }
      Writer.FlushArchive();
      EXPECT_EQ(Writer.GetBufferSize(), C.BufferSize) << "never grown";
      EXPECT_FALSE(Writer.HasError());
    }
    const std::vector<uint8> Bytes = Inner.TakeBytes();
    EXPECT_EQ(static_cast<int64>(Bytes.size()), C.Total);
    EXPECT_TRUE(IsPattern(Bytes));
  }
}

TEST(AsyncWriterTest, FlushOnAnIdleWriterFlushesTheInnerArchiveOnce) {
  FRecordingArchive Inner;
  FAsyncWriter Writer(Inner);
  // A new writer flushes once at start, as its last flush lies at time 0.
  ASSERT_TRUE(WaitUntil([&] { return Inner.Flushes >= 1; }));
  const int32 Before = Inner.Flushes;
  Writer.FlushArchive();
  ASSERT_TRUE(WaitUntil([&] { return Inner.Flushes >= Before + 1; }));
  // Well inside the 0.2 s interval: no further flush may come.
  SleepSeconds(0.05f);
  EXPECT_EQ(Inner.Flushes, Before + 1);
  EXPECT_EQ(Inner.Writes, 0);
}

TEST(AsyncWriterTest, DestructionRightAfterTheLastWriteDeliversEveryByte) {
  FRecordingArchive Inner;
  int64 Written = 0;
  {
    FAsyncWriter Writer(Inner);
    for (int32 Round = 0; Round < 2000; ++Round) {
      const int64 Count = 1 + (Round * 7919) % 700;
      WritePattern(Writer, Written, Count);
      Written += Count;
    }
  }
  const std::vector<uint8> Bytes = Inner.TakeBytes();
  EXPECT_EQ(static_cast<int64>(Bytes.size()), Written);
  EXPECT_TRUE(IsPattern(Bytes));
  EXPECT_GE(Inner.Flushes, 1);
}

TEST(AsyncWriterTest, InnerFailureRaisesTheWritersFlag) {
  FRecordingArchive Inner(2);
  FAsyncWriter Writer(Inner);
  WritePattern(Writer, 0, 100);
  Writer.FlushArchive();
  EXPECT_FALSE(Writer.HasError()) << "the first write went through";
  WritePattern(Writer, 100, 100);
  Writer.FlushArchive();
  EXPECT_TRUE(Writer.HasError());
}

namespace {
// Its next flush, once armed, takes a while and then fails.
class FSlowFailingFlushArchive : public FRecordingArchive {
 public:
  void FlushArchive() override {
    bInFlush = true;
    FRecordingArchive::FlushArchive();
    if (bFailNextFlush.exchange(false)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      RaiseError();
    }
    bInFlush = false;
  }

  std::atomic<bool> bFailNextFlush{false};
  std::atomic<bool> bInFlush{false};
};
}  // namespace

// The flush FlushArchive asks for has run when it returns: its failure shows at once, and the
// caller is alone with the inner archive.
TEST(AsyncWriterTest, FlushArchiveWaitsForTheInnerFlushAndItsFailure) {
  FSlowFailingFlushArchive Inner;
  FAsyncWriter Writer(Inner);
  // After the flush a new writer makes at start, the next one of its own is 0.2 s away.
  ASSERT_TRUE(WaitUntil([&] { return Inner.Flushes >= 1; }));
  Inner.bFailNextFlush = true;
  Writer.FlushArchive();
  EXPECT_FALSE(Inner.bInFlush);
  EXPECT_TRUE(Writer.HasError());
}

namespace {
// Faults on the writer's thread at its first write, as a crashing inner archive would.
class FCrashingArchive : public FArchive {
 public:
  FCrashingArchive() { SetIsWriting(true); }
  void SerializeBytes(void* Data, int64 Length) override { WriteToProtectedPage(); }
};
}  // namespace

// The fault guard ends only the thread and requests exit; the caller must neither wait for the
// dead thread for ever nor take its writes for done.
TEST(AsyncWriterTest, CrashedThreadFailsWritesInsteadOfHanging) {
  ExitRequested = false;
  FCrashingArchive Inner;
  {
    FAsyncWriter Writer(Inner);
    WritePattern(Writer, 0, 100);
    WritePattern(Writer, 100, 200000);
    EXPECT_TRUE(ExitRequested);
    EXPECT_TRUE(Writer.HasError());
    Writer.FlushArchive();
    EXPECT_TRUE(Writer.HasError());
    int64 Room = 1;
    EXPECT_EQ(Writer.ReserveBytes(Room), nullptr);
    EXPECT_EQ(Room, 0);
  }
  ExitRequested = false;
}

// Each runs in a child process: the stored command line stays for the life of the process.
TEST(AsyncWriterTest, WritesThroughWithoutThreads) {
  EXPECT_EXIT(
      {
        StoreCommandLine(u"-nothreading");
        FRecordingArchive Inner;
        FAsyncWriter Writer(Inner);
        WritePattern(Writer, 0, 1000);
        const bool bWrittenAtOnce = Inner.Received == 1000;
        WritePattern(Writer, 1000, 200000);
        Writer.FlushArchive();
        const std::vector<uint8> Bytes = Inner.TakeBytes();
        std::exit(bWrittenAtOnce && Bytes.size() == 201000 && IsPattern(Bytes) && Inner.Flushes == 1
                      ? 0
                      : 1);
      },
      testing::ExitedWithCode(0), "");
}

namespace {

// Exits with the number of rows that did not read as expected.
[[noreturn]] void CheckFlushIntervals() {
  struct FCase {
    const TCHAR* CommandLine;
    double Interval;
  };
  // The interval is process-wide, so a line without a usable value keeps the last one.
  const FCase Cases[] = {
      {u"", 0.2},
      {u"-x LOGFLUSHINTERVAL=0.5", 0.5},
      {u"-aLOGFLUSHINTERVAL=9", 0.5},
      {u"logflushinterval=1.25 -y", 1.25},
      {u"LOGFLUSHINTERVAL=abc", 1.25},
  };
  int32 Failures = 0;
  for (const FCase& C : Cases) {
    StoreCommandLine(C.CommandLine);
    FRecordingArchive Inner;
    FAsyncWriter Writer(Inner);
    Failures += FAsyncWriter::GetFlushInterval() == C.Interval ? 0 : 1;
  }
  std::exit(Failures);
}

}  // namespace

TEST(AsyncWriterTest, FlushIntervalComesFromTheCommandLine) {
  EXPECT_EXIT(CheckFlushIntervals(), testing::ExitedWithCode(0), "");
}
