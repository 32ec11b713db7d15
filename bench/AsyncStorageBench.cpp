// Moves 1 GiB through the async reader (from a memory reader) and through the async writer
// (into an archive that discards), the way the tool copies files, and prints the rates.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "AsyncReader.h"
#include "AsyncWriter.h"
#include "archives/MemoryReader.h"

namespace {

// 2^30 = 1,073,741,824 bytes, which also fits the int32 casts in main.
constexpr int64 TotalBytes = int64(1) << 30;
constexpr int64 ChunkBytes = 65536;
constexpr double RequiredGigabytesPerSecond = 1.0;

// Counts the bytes it is given instead of storing them, so only the writer itself is timed.
class FDiscardingArchive : public FArchive {
 public:
  FDiscardingArchive() { SetIsWriting(true); }
  void SerializeBytes(void* Data, int64 Length) override { Received += Length; }
  int64 Received = 0;
};

double Seconds(std::chrono::steady_clock::time_point Start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
}

// Returns the seconds taken, or a negative value when the bytes did not all arrive.
double TimeReader(const TArray<uint8>& Source) {
  std::vector<uint8> Chunk(ChunkBytes);
  FMemoryReader Memory(Source);
  const auto Start = std::chrono::steady_clock::now();
  int64 Copied = 0;
  {
    // The reader is destroyed at the end of this block, so its teardown falls inside the timing.
    FAsyncReader Reader(Memory, 65536, ~0ull);
    while (Copied < TotalBytes) {
      // A single wait that sees no byte ends the run and reports lost bytes.
      if (!Reader.WaitForAvailableBytes(1, 1.0f)) {
        return -1.0;
      }
      // Takes at most one chunk and never more than is already available.
      const int64 Count = std::min(Reader.GetAvailableBytes(), ChunkBytes);
      Reader.SerializeBytes(Chunk.data(), Count);
      Copied += Count;
    }
  }
  return Seconds(Start);
}

double TimeWriter() {
  std::vector<uint8> Chunk(ChunkBytes, 0x5A);
  FDiscardingArchive Discard;
  const auto Start = std::chrono::steady_clock::now();
  {
    // Destroyed inside the timed block, so everything it does on destruction is timed and finished
    // before Received is compared.
    FAsyncWriter Writer(Discard);
    for (int64 Written = 0; Written < TotalBytes; Written += ChunkBytes) {
      Writer.SerializeBytes(Chunk.data(), ChunkBytes);
    }
  }
  const double Taken = Seconds(Start);
  return Discard.Received == TotalBytes ? Taken : -1.0;
}

bool Report(const char* Name, double Taken) {
  if (Taken < 0) {
    std::printf("%-13s lost bytes\n", Name);
    return false;
  }
  // Decimal GB: 1,073,741,824 bytes in 0.8 s gives 1.34 GB/s.
  const double Rate = TotalBytes / Taken / 1e9;
  std::printf("%-13s %.2f GB/s (1 GiB in %.3f s)\n", Name, Rate, Taken);
  return Rate >= RequiredGigabytesPerSecond;
}

}  // namespace

int main() {
  TArray<uint8> Source;
  Source.SetNumUninitialized(static_cast<int32>(TotalBytes));
  for (int64 Index = 0; Index < TotalBytes; ++Index) {
    // Only the low byte of Index * 31 is kept, so the data repeats every 256 bytes.
    Source[static_cast<int32>(Index)] = static_cast<uint8>(Index * 31);
  }
  const bool bReaderFast = Report("async reader", TimeReader(Source));
  const bool bWriterFast = Report("async writer", TimeWriter());
  // Exit code 1 when either run loses bytes or stays below the required rate.
  if (!bReaderFast || !bWriterFast) {
    std::printf("below %.1f GB/s\n", RequiredGigabytesPerSecond);
    return 1;
  }
  return 0;
}
