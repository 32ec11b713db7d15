// The crash-time allocator, on private instances whose crashed thread is the test's own.
#include "memory/CrashTimeAllocator.h"

#include <gtest/gtest.h>

#if QUARNEL_PLATFORM_POSIX
#include <sys/resource.h>
#endif

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "memory/Memory.h"

namespace {

using FPool = FCrashTimeAllocator::FPool;

// Death-test children report a failed check on standard error, which the parent compares.
void Check(bool bHolds, const char* What) {
  if (!bHolds) {
    std::fprintf(stderr, "failed: %s\n", What);
    std::fflush(stderr);
    // The stream is flushed by hand first because std::_Exit ends the process without running
    // destructors or atexit handlers and need not flush stdio, and the parent matches this message
    // on standard error.
    std::_Exit(3);
  }
}

// The one-byte Allocate and Release go through the global path before GlobalAllocator is read; the
// pointer returned becomes the previous allocator of each crashed instance built from it.
IMemoryAllocator* CurrentAllocator() {
  Release(Allocate(1, 0));
  return GlobalAllocator.load();
}

// RecordCrashedThread marks the calling thread, so the test's own thread is the crashed one and
// any other thread is treated as a bystander.
std::unique_ptr<FCrashTimeAllocator> MakeCrashedAllocator(IMemoryAllocator* Previous) {
  auto Allocator = std::make_unique<FCrashTimeAllocator>(Previous);
  Allocator->RecordCrashedThread();
  return Allocator;
}

// The pool whose blocks hold Ptr, or -1.
int32 PoolOf(const FCrashTimeAllocator& Allocator, const void* Ptr) {
  // The header sits BlockHeaderSize bytes before the pointer handed out; a pool owns it when it
  // lies in [Blocks[0], Blocks[0] + MaxNumAllocations * BlockSize), so a pool-0 pointer of
  // Blocks[0] + BlockHeaderSize gives 0.
  const uint8* Header = static_cast<const uint8*>(Ptr) - FCrashTimeAllocator::BlockHeaderSize;
  for (int32 Index = 0; Index < FCrashTimeAllocator::NumPools; ++Index) {
    const FPool& Pool = Allocator.GetPool(Index);
    if (Header >= Pool.Blocks[0] &&
        Header < Pool.Blocks[0] + Pool.MaxNumAllocations * Pool.BlockSize) {
      return Index;
    }
  }
  return -1;
}

bool AllBytesAre(const void* Ptr, uint64 Size, uint8 Value) {
  const uint8* Bytes = static_cast<const uint8*>(Ptr);
  for (uint64 Index = 0; Index < Size; ++Index) {
    if (Bytes[Index] != Value) {
      return false;
    }
  }
  return true;
}

// A previous allocator that only names itself and may report block sizes.
class FNamedAllocator : public IMemoryAllocator {
 public:
  FNamedAllocator(const TCHAR* InName, bool bInReports, uint64 InSize)
      : Name(InName), bReports(bInReports), Size(InSize) {}
  void* Allocate(uint64, uint32) override { return nullptr; }
  void* Reallocate(void*, uint64, uint32) override { return nullptr; }
  void Release(void*) override {}
  // Size is written even when false is returned, so a caller that ignores the result still reads
  // it.
  bool QueryAllocationSize(void*, uint64& OutSize) override {
    OutSize = Size;
    return bReports;
  }
  const TCHAR* GetAllocatorName() const override { return Name; }

 private:
  const TCHAR* Name;
  bool bReports;
  uint64 Size;
};

// The text must match the allocator's output byte for byte, including the space before the
// newline; Offset is the large-pool offset after the allocation.
std::string LargePoolLine(uint64 Size, uint64 Offset) {
  return "Malloc Size=" + std::to_string(Size) +
         " LargeMemoryPoolOffset=" + std::to_string(Offset) + " \n";
}

}  // namespace

TEST(CrashTimeAllocatorTest, SmallPoolMemorySize) {
  struct FCase {
    uint64 PageSize;
    uint64 Expected;
  };
  // 1680640 rounds up to 411 pages of 4096, which is 1683456; 1703936 is 1680640 rounded up to a
  // multiple of 65536.
  const FCase Cases[] = {{1, 1680640}, {4096, 1683456}, {0, 1703936}};
  for (const FCase& C : Cases) {
    SCOPED_TRACE(testing::Message() << "page size " << C.PageSize);
    EXPECT_EQ(FCrashTimeAllocator::SmallPoolMemorySize(C.PageSize), C.Expected);
  }
}

TEST(CrashTimeAllocatorTest, PoolsAreCarvedOneAfterAnother) {
  const auto Allocator = MakeCrashedAllocator(CurrentAllocator());
  const uint8* Next = Allocator->GetPool(0).Blocks[0];
  for (int32 Index = 0; Index < FCrashTimeAllocator::NumPools; ++Index) {
    SCOPED_TRACE(testing::Message() << "pool " << Index);
    const FPool& Pool = Allocator->GetPool(Index);
    ASSERT_EQ(Pool.Blocks[0], Next);
    // Each pool's MemorySize has 16384 bytes beyond its blocks, yet the next pool starts right
    // after the blocks, as Next shows.
    EXPECT_EQ(Pool.MemorySize, uint64(Pool.MaxNumAllocations) * Pool.BlockSize + 16384);
    EXPECT_EQ(Pool.Blocks[Pool.MaxNumAllocations - 1],
              Next + (Pool.MaxNumAllocations - 1) * Pool.BlockSize);
    // The Blocks table holds one more entry than there are blocks, and that last entry is null.
    EXPECT_EQ(Pool.Blocks[Pool.MaxNumAllocations], nullptr);
    EXPECT_EQ(Pool.NumUsed, 0u);
    Next += uint64(Pool.MaxNumAllocations) * Pool.BlockSize;
  }
  EXPECT_EQ(Allocator->GetPool(0).BlockSize, 64u + 16);
  EXPECT_EQ(Allocator->GetPool(3).MaxNumAllocations, 560u);
  EXPECT_EQ(Allocator->GetPool(13).BlockSize, 32768u + 16);
}

TEST(CrashTimeAllocatorTest, PoolChoiceBySize) {
  const auto Allocator = MakeCrashedAllocator(CurrentAllocator());
  struct FCase {
    uint64 Size;
    int32 Pool;
  };
  // Each row sits on a boundary: 64 is the last size for pool 0 and 65 the first for pool 1, and a
  // size of 0 still takes a block from pool 0.
  const FCase Cases[] = {{0, 0},   {1, 0},    {64, 0},   {65, 1},     {96, 1},     {97, 2},
                         {129, 3}, {1000, 8}, {1025, 9}, {16384, 12}, {16385, 13}, {32768, 13}};
  for (const FCase& C : Cases) {
    SCOPED_TRACE(testing::Message() << "size " << C.Size);
    void* Ptr = Allocator->Allocate(C.Size, 0);
    const FPool& Pool = Allocator->GetPool(C.Pool);
    EXPECT_EQ(PoolOf(*Allocator, Ptr), C.Pool);
    EXPECT_EQ(Ptr, Pool.Blocks[0] + FCrashTimeAllocator::BlockHeaderSize);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(Ptr) % 16, 0u);
    EXPECT_EQ(Pool.NumUsed, 1u);
    Allocator->Release(Ptr);
    EXPECT_EQ(Pool.NumUsed, 0u);
  }
}

TEST(CrashTimeAllocatorTest, FillsAllocatedAndReleasedBytes) {
  const auto Allocator = MakeCrashedAllocator(CurrentAllocator());
  uint8* First = static_cast<uint8*>(Allocator->Allocate(40, 0));
  uint8* Second = static_cast<uint8*>(Allocator->Allocate(40, 0));
  // Consecutive blocks of one pool lie BlockSize apart, 80 bytes in pool 0.
  EXPECT_EQ(Second, First + Allocator->GetPool(0).BlockSize);
  EXPECT_TRUE(AllBytesAre(First, 40, 0xFE));
  EXPECT_EQ(First[40], 0);  // only the requested bytes are filled
  uint64 Size = 0;
  EXPECT_TRUE(Allocator->QueryAllocationSize(First, Size));
  EXPECT_EQ(Size, 40u);

  Allocator->Release(First);
  // Release fills the whole 64-byte payload with 0xCD, not just the 40 bytes requested, and the
  // size in the header is then reported as 0.
  EXPECT_TRUE(AllBytesAre(First, 64, 0xCD));
  EXPECT_TRUE(Allocator->QueryAllocationSize(First, Size));
  EXPECT_EQ(Size, 0u);
  // Releasing it again must not count it free twice.
  Allocator->Release(First);
  const FPool& Pool = Allocator->GetPool(0);
  EXPECT_EQ(Pool.NumUsed, 1u);

  // The freed slot is handed out again before any unused one; only the 10 requested bytes get
  // 0xFE, and the rest keep the release fill.
  EXPECT_EQ(Allocator->Allocate(10, 0), First);
  EXPECT_TRUE(AllBytesAre(First, 10, 0xFE));
  EXPECT_TRUE(AllBytesAre(First + 10, 54, 0xCD));
  EXPECT_EQ(Pool.NumUsed, 2u);
  // The counters: the highest in use at once is 2, the highest slot index touched is 1, and there
  // were 3 allocations in all, the reuse included.
  EXPECT_EQ(Pool.HighestNumUsed, 2u);
  EXPECT_EQ(Pool.HighestIndex, 1u);
  EXPECT_EQ(Pool.TotalAllocations, 3u);

  int Outside = 0;
  Allocator->Release(&Outside);  // not a block of this allocator: ignored
  EXPECT_FALSE(Allocator->QueryAllocationSize(&Outside, Size));
}

TEST(CrashTimeAllocatorTest, FullPoolHandsOverToTheNextAndItsBlocksStillRelease) {
  const auto Allocator = MakeCrashedAllocator(CurrentAllocator());
  const FPool& Pool12 = Allocator->GetPool(12);
  const FPool& Pool13 = Allocator->GetPool(13);
  void* Blocks[16];
  for (void*& Block : Blocks) {
    // 10000 bytes fall in pool 12, which holds 16 blocks, so the seventeenth request spills to
    // pool 13.
    Block = Allocator->Allocate(10000, 0);
  }
  EXPECT_EQ(Pool12.NumUsed, 16u);
  void* Spilled = Allocator->Allocate(10000, 0);
  EXPECT_EQ(PoolOf(*Allocator, Spilled), 13);

  // A block of a full pool, and one that went to a later pool while its own was full.
  Allocator->Release(Blocks[3]);
  EXPECT_EQ(Pool12.NumUsed, 15u);
  Allocator->Release(Spilled);
  EXPECT_EQ(Pool13.NumUsed, 0u);
  // Once a slot of pool 12 is free again, the next request of that size goes back to it rather
  // than to pool 13.
  EXPECT_EQ(Allocator->Allocate(10000, 0), Blocks[3]);
}

TEST(CrashTimeAllocatorTest, ReallocateMovesItsOwnBlocks) {
  const auto Allocator = MakeCrashedAllocator(CurrentAllocator());
  // Reallocate on a null pointer acts as an allocation: 100 bytes land in pool 2.
  char* Small = static_cast<char*>(Allocator->Reallocate(nullptr, 100, 0));
  EXPECT_EQ(PoolOf(*Allocator, Small), 2);
  std::memcpy(Small, "crash-time", 11);

  char* Grown = static_cast<char*>(Allocator->Reallocate(Small, 300, 0));
  EXPECT_EQ(PoolOf(*Allocator, Grown), 5);
  EXPECT_STREQ(Grown, "crash-time");
  EXPECT_EQ(Allocator->GetPool(2).NumUsed, 0u);
  // The old block is released once the contents are copied, so its 128-byte payload holds the
  // release fill.
  EXPECT_TRUE(AllBytesAre(Small, 128, 0xCD));

  // Shrinking also moves the data, here to pool 0, keeping only the first 6 bytes.
  char* Shrunk = static_cast<char*>(Allocator->Reallocate(Grown, 6, 0));
  EXPECT_EQ(PoolOf(*Allocator, Shrunk), 0);
  EXPECT_EQ(std::string(Shrunk, 6), "crash-");

  // A new size of 0 releases the block and returns null.
  EXPECT_EQ(Allocator->Reallocate(Shrunk, 0, 0), nullptr);
  EXPECT_EQ(Allocator->GetPool(0).NumUsed, 0u);
}

TEST(CrashTimeAllocatorTest, MessagesAndEndings) {
  static char PreviousBlock[32] = "from the previous allocator";
  struct FCase {
    const char* Name;
    std::function<void()> Body;
    int ExitCode;
    testing::Matcher<const std::string&> Output;
  };
  // The pooled address's sixteen digits: Windows builds of GoogleTest take no brackets or counts.
  std::string SixteenWordChars;
  for (int Digit = 0; Digit < 16; ++Digit) {
    SixteenWordChars += "\\w";
  }
  std::string LargePoolRunningOut;
  // Each 32768-byte request takes 32784 bytes of the large pool; after 63 of them the offset is
  // 2065392, and the 31760 bytes left are too few for the next request.
  for (uint64 Offset = 32784; Offset <= 63 * 32784; Offset += 32784) {
    LargePoolRunningOut += LargePoolLine(32768, Offset);
  }
  LargePoolRunningOut +=
      "CrashTimeAllocator run out of memory allocating 32768 bytes, free 31760 bytes\n"
      "Please increase LARGE_MEMORYPOOL_SIZE, exiting...\n";
  const std::string PreviousUnknown =
      "Realloc from previous malloc - we don't know how to get allocation size, exiting...\n";
  const std::string PreviousSizeless =
      "Realloc from previous malloc - we were not able to get correct allocation size, "
      "exiting...\n";
  // Each run uses a fake previous allocator with the given name and reported size, then moves a
  // block it does not own into the pools.
  auto ReallocateFromPrevious = [](const TCHAR* Name, bool bReports, uint64 Size) {
    FNamedAllocator Previous(Name, bReports, Size);
    const auto Allocator = MakeCrashedAllocator(&Previous);
    char* Moved = static_cast<char*>(Allocator->Reallocate(PreviousBlock, 100, 0));
    // Only the Size bytes the previous allocator reported are copied, so only those are compared,
    // and the source block is left unchanged.
    Check(std::string(Moved, Size) == std::string(PreviousBlock, Size), "contents moved");
    Check(PoolOf(*Allocator, Moved) == 2, "new block in pool 2");
    Check(PreviousBlock[0] == 'f', "previous block untouched");
    std::_Exit(0);
  };

  const FCase Cases[] = {
    {"alignment above 16",
     [] {
       const auto Allocator = MakeCrashedAllocator(CurrentAllocator());
       Check(PoolOf(*Allocator, Allocator->Allocate(8, 32)) == 0, "served anyway");
       std::_Exit(0);
     },
     0, testing::Eq("Alignment > 16 is not supported\n")},
    {"large pool accounting",
     [] {
       const auto Allocator = MakeCrashedAllocator(CurrentAllocator());
       // 40001 bytes plus the 16-byte header end at offset 40017, which rounds up to 40032 for the
       // second block; adding 40000 and 16 brings the offset to 80048.
       uint8* First = static_cast<uint8*>(Allocator->Allocate(40001, 0));
       uint8* Second = static_cast<uint8*>(Allocator->Allocate(40000, 0));
       Check(Second - First == 40032, "second block after the first, aligned to 16");
       Check(Allocator->GetLargePoolOffset() == 80048, "offset past the second block");
       uint64 Size = 0;
       Check(Allocator->QueryAllocationSize(First, Size) && Size == 40001, "size in header");
       Allocator->Release(First);
       // Releasing a large block returns no space: the next large request starts at the current
       // offset, 80048 bytes past the first.
       Check(Allocator->Allocate(40000, 0) == First + 80048, "large space is never reused");
       std::_Exit(0);
     },
     0,
     testing::Eq(LargePoolLine(40001, 40017) + LargePoolLine(40000, 80048) +
                 LargePoolLine(40000, 120064))},
    {"pools running out",
     [] {
       const auto Allocator = MakeCrashedAllocator(CurrentAllocator());
       // Small pools fill without printing anything; only large-pool requests print a line, until
       // the run-out message ends the process with code 1.
       for (;;) {
         Allocator->Allocate(32768, 0);
       }
     },
     1, testing::Eq(LargePoolRunningOut)},
    {"large block moved",
     [] {
       const auto Allocator = MakeCrashedAllocator(CurrentAllocator());
       // A large block that shrinks enough to fit a pool is moved there, and its address is
       // printed as sixteen hex digits.
       Allocator->Reallocate(Allocator->Allocate(40000, 0), 50, 0);
       std::_Exit(0);
     },
     0,
     testing::MatchesRegex(LargePoolLine(40000, 40016) +
                           "Realloc PtrSize=40000 NewSize=50 PooledPtr=0x" + SixteenWordChars +
                           "\n")},
    {"previous TBB", [&] { ReallocateFromPrevious(u"TBB", true, 16); }, 1,
     testing::Eq(PreviousUnknown)},
    {"previous Jemalloc", [&] { ReallocateFromPrevious(u"Jemalloc", true, 16); }, 1,
     testing::Eq(PreviousUnknown)},
    {"previous pooled, size 0", [&] { ReallocateFromPrevious(u"pooled", true, 0); }, 1,
     testing::Eq(PreviousSizeless)},
    {"previous jemalloc, no size", [&] { ReallocateFromPrevious(u"jemalloc", false, 16); }, 1,
     testing::Eq(PreviousSizeless)},
    {"previous pooled2", [&] { ReallocateFromPrevious(u"pooled2", true, 28); }, 0,
     testing::Eq(std::string())},
#if QUARNEL_PLATFORM_POSIX
    // Windows has no limit on a process's address space to make the reservation fail.
    {"pools refused",
     [] {
       // The storage is taken before the address-space limit is set, so only the pool reservation
       // made by the constructor meets the 1 MiB limit.
       void* Storage = std::malloc(sizeof(FCrashTimeAllocator));
       rlimit Limit{1 << 20, 1 << 20};
       setrlimit(RLIMIT_AS, &Limit);
       new (Storage) FCrashTimeAllocator(nullptr);
       std::_Exit(0);
     },
     1, testing::Eq("Memory pools allocations failed, exiting...\n")},
#endif
  };
  for (const FCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    // Each body runs in a death-test child, and all of its standard error must match the case's
    // matcher.
    EXPECT_EXIT(C.Body(), testing::ExitedWithCode(C.ExitCode), C.Output);
  }
}

TEST(CrashTimeAllocatorTest, OtherThreadsSleepForEver) {
  auto Body = [] {
    const auto Allocator = MakeCrashedAllocator(CurrentAllocator());
    void* Block = Allocator->Allocate(64, 0);
    std::atomic<int> Returned{0};
    // The comma only increments Returned after the allocator call has come back.
    std::thread Threads[] = {
        std::thread([&] { Allocator->Allocate(64, 0), ++Returned; }),
        std::thread([&] { Allocator->Reallocate(Block, 128, 0), ++Returned; }),
        std::thread([&] { Allocator->Release(Block), ++Returned; }),
    };
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Check(Returned.load() == 0, "no other thread returns");
    Check(Allocator->GetPool(0).NumUsed == 1, "nothing changed");
    // std::_Exit ends the process while the threads are still blocked; returning instead would
    // destroy joinable std::thread objects, which calls std::terminate.
    std::_Exit(0);
  };
  EXPECT_EXIT(Body(), testing::ExitedWithCode(0), testing::Eq(std::string()));
}
