// Archives for the async reader and writer tests: a source of numbered bytes that can fail or
// dawdle, and an inner archive that records what it receives.
#pragma once

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "CoreTypes.h"
#include "archives/Archive.h"

// Byte Index of every stream in these tests; not periodic in any buffer size used, so bytes
// that come out of order or twice show.
inline uint8 PatternByte(int64 Index) {
  return static_cast<uint8>(Index * 31 + Index / 251);
}

inline bool IsPattern(const std::vector<uint8>& Bytes) {
  for (size_t Index = 0; Index < Bytes.size(); ++Index) {
    if (Bytes[Index] != PatternByte(static_cast<int64>(Index))) {
      return false;
    }
  }
  return true;
}

inline std::vector<uint8> MakePattern(int64 First, int64 Count) {
  std::vector<uint8> Bytes(static_cast<size_t>(Count));
  for (int64 Index = 0; Index < Count; ++Index) {
    Bytes[static_cast<size_t>(Index)] = PatternByte(First + Index);
  }
  return Bytes;
}

// Delivers Size pattern bytes. A read that reaches byte FailFrom raises the error flag; every
// read takes at least ReadDelay.
class FPatternSource : public FArchive {
 public:
  explicit FPatternSource(int64 InSize, int64 InFailFrom = -1,
                          std::chrono::milliseconds InReadDelay = std::chrono::milliseconds(0))
      : Size(InSize), FailFrom(InFailFrom), ReadDelay(InReadDelay) {
    SetIsReading(true);
  }

  int64 GetTotalSize() override { return Size; }
  int64 GetPosition() override { return Position; }

  void SerializeBytes(void* Data, int64 Length) override {
    bInRead = true;
    ++Reads;
    std::this_thread::sleep_for(ReadDelay);
    uint8* Bytes = static_cast<uint8*>(Data);
    for (int64 Index = 0; Index < Length; ++Index) {
      Bytes[Index] = PatternByte(Position + Index);
    }
    if (FailFrom >= 0 && Position + Length > FailFrom) {
      RaiseError();
    }
    Position += Length;
    bInRead = false;
  }

  std::atomic<int32> Reads{0};
  std::atomic<bool> bInRead{false};

 private:
  const int64 Size;
  const int64 FailFrom;
  const std::chrono::milliseconds ReadDelay;
  int64 Position = 0;
};

// Keeps every byte written, counts flushes, and fails from its FailAtWrite-th write on.
class FRecordingArchive : public FArchive {
 public:
  explicit FRecordingArchive(int32 InFailAtWrite = 0,
                             std::chrono::milliseconds InWriteDelay = std::chrono::milliseconds(0))
      : FailAtWrite(InFailAtWrite), WriteDelay(InWriteDelay) {
    SetIsWriting(true);
  }

  void SerializeBytes(void* Data, int64 Length) override {
    std::this_thread::sleep_for(WriteDelay);
    if (++Writes >= FailAtWrite && FailAtWrite > 0) {
      RaiseError();
    }
    std::lock_guard<std::mutex> Guard(BytesLock);
    const uint8* Source = static_cast<const uint8*>(Data);
    Bytes.insert(Bytes.end(), Source, Source + Length);
    Received = static_cast<int64>(Bytes.size());
  }
  void FlushArchive() override { ++Flushes; }

  std::vector<uint8> TakeBytes() {
    std::lock_guard<std::mutex> Guard(BytesLock);
    return Bytes;
  }

  std::atomic<int32> Writes{0};
  std::atomic<int32> Flushes{0};
  std::atomic<int64> Received{0};

 private:
  const int32 FailAtWrite;
  const std::chrono::milliseconds WriteDelay;
  std::mutex BytesLock;
  std::vector<uint8> Bytes;
};
