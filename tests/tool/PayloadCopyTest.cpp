#include "PayloadCopyInternal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "AsyncReader.h"
#include "ThreadTestPlatform.h"
#include "threads/ExitRequest.h"

namespace {

constexpr int64 FourGibibytes = int64{1} << 32;

// Byte value of a synthetic stream: 0 below 4 GiB, 1 from there on, so a copy that stops or
// wraps at 4 GiB shows in the count and in the bytes.
uint8 HighWordByte(int64 Position) {
  return static_cast<uint8>(Position >> 32);
}

// Makes Size bytes on demand; nothing is stored.
class FSyntheticSource : public FArchive {
 public:
  explicit FSyntheticSource(int64 InSize) : Size(InSize) { SetIsReading(true); }
  int64 GetTotalSize() override { return Size; }
  int64 GetPosition() override { return Position; }
  void SerializeBytes(void* Data, int64 Length) override {
    uint8* Bytes = static_cast<uint8*>(Data);
    while (Length > 0) {
      // Up to the next 4 GiB boundary, where the byte value changes.
      const int64 Run = std::min(Length, FourGibibytes - Position % FourGibibytes);
      std::memset(Bytes, HighWordByte(Position), static_cast<size_t>(Run));
      Bytes += Run;
      Position += Run;
      Length -= Run;
    }
  }

 private:
  int64 Size;
  int64 Position = 0;
};

// Counts what it is given and checks the ends of each write against the synthetic stream.
class FCheckingSink : public FArchive {
 public:
  explicit FCheckingSink(int32 InFailAtWrite = 0) : FailAtWrite(InFailAtWrite) {
    SetIsWriting(true);
  }
  void SerializeBytes(void* Data, int64 Length) override {
    if (++Writes == FailAtWrite) {
      RaiseError();
    }
    const uint8* Bytes = static_cast<const uint8*>(Data);
    if (Length > 0 && (Bytes[0] != HighWordByte(Received) ||
                       Bytes[Length - 1] != HighWordByte(Received + Length - 1))) {
      bMisplaced = true;
    }
    Received += Length;
  }
  int64 Received = 0;
  int32 Writes = 0;
  bool bMisplaced = false;

 private:
  int32 FailAtWrite;
};

// Faults on the reader's thread at its first read, as a crashing decryption would.
class FCrashingSource : public FArchive {
 public:
  FCrashingSource() { SetIsReading(true); }
  // More than the ring holds, so that a thread reads it.
  int64 GetTotalSize() override { return 1 << 20; }
  void SerializeBytes(void* Data, int64 Length) override { WriteToProtectedPage(); }
};

}  // namespace

// Neither the count nor any size on the way may be 32 bits wide: such a copy would end after
// 65537 bytes and call it done.
TEST(PayloadCopyTest, CopiesPayloadsBeyondFourGibibytes) {
  const int64 PayloadSize = FourGibibytes + 65537;
  FSyntheticSource Source(PayloadSize);
  FCheckingSink Sink;
  {
    FAsyncReader Reader(Source, 65536, ~uint64{0});
    EXPECT_EQ(CopyPayload(Reader, Sink, PayloadSize), EPayloadCopyResult::Copied);
  }
  EXPECT_EQ(Sink.Received, PayloadSize);
  EXPECT_FALSE(Sink.bMisplaced);
}

TEST(PayloadCopyTest, StopsAtTheFirstFailedWrite) {
  FSyntheticSource Source(1000000);
  FCheckingSink Sink(3);
  FAsyncReader Reader(Source, 65536, ~uint64{0});
  EXPECT_EQ(CopyPayload(Reader, Sink, 1000000), EPayloadCopyResult::WriteFailed);
  EXPECT_EQ(Sink.Writes, 3);
}

// The fault guard ends the reader's thread and requests exit; no byte will ever come.
TEST(PayloadCopyTest, CrashedReaderThreadFailsTheCopyInsteadOfHanging) {
  ExitRequested = false;
  FCrashingSource Source;
  FCheckingSink Sink;
  {
    FAsyncReader Reader(Source, 65536, ~uint64{0});
    EXPECT_EQ(CopyPayload(Reader, Sink, 1 << 20), EPayloadCopyResult::ReadFailed);
  }
  EXPECT_TRUE(ExitRequested);
  EXPECT_EQ(Sink.Received, 0);
  ExitRequested = false;
}
