// FCrashTimeAllocator: fixed pools reserved up front, so that a crash handler can still allocate
// once the main heap is no longer trusted.
#pragma once

#include <atomic>

#include "memory/CriticalSection.h"
#include "memory/MemoryAllocator.h"

// Serves only the crashed thread: every other thread that calls Allocate, Reallocate or Release
// sleeps for ever. Its messages go to standard error; running out of a pool ends the process.
// Nothing installs it; a crash handler would record the crashed thread and make it current.
class FCrashTimeAllocator final : public IMemoryAllocator {
 public:
  static constexpr int32 NumPools = 14;
  static constexpr int32 MaxBlocksPerPool = 2048;
  static constexpr uint64 LARGE_MEMORYPOOL_SIZE = 0x200000;
  // Every block starts with its requested size (0 while free) and the address of its data.
  static constexpr uint64 BlockHeaderSize = 16;

  struct FPool {
    uint32 NumUsed = 0;
    uint32 HighestIndex = 0;
    uint32 HighestNumUsed = 0;
    uint32 TotalAllocations = 0;
    // The pool's size plus the header.
    uint32 BlockSize = 0;
    uint32 MaxNumAllocations = 0;
    // Headers of the blocks, one after another in the small-pool memory; null past the last.
    uint8* Blocks[MaxBlocksPerPool] = {};
    uint64 MemorySize = 0;
  };

  // Reserves the pools; ends the process when the system refuses them. Previous is the allocator
  // that was current before, whose blocks Reallocate may have to move.
  explicit FCrashTimeAllocator(IMemoryAllocator* InPrevious);
  // Gives the pools back (the process's own instance is never destroyed).
  ~FCrashTimeAllocator() override;
  FCrashTimeAllocator(const FCrashTimeAllocator&) = delete;
  FCrashTimeAllocator& operator=(const FCrashTimeAllocator&) = delete;

  // Makes the calling thread the only one this allocator serves.
  void RecordCrashedThread();

  // Alignments above 16 are not honoured (a message says so).
  void* Allocate(uint64 Size, uint32 Alignment) override;
  // Moves a block of this allocator, or of a previous allocator able to report its sizes.
  void* Reallocate(void* Ptr, uint64 Size, uint32 Alignment) override;
  // Only small-pool blocks are given back; large-pool space never is.
  void Release(void* Ptr) override;
  bool QueryAllocationSize(void* Ptr, uint64& OutSize) override;
  bool IsThreadSafe() const override { return true; }
  const TCHAR* GetAllocatorName() const override { return u"CrashTimeAllocator"; }

  const FPool& GetPool(int32 Index) const { return Pools[Index]; }
  uint64 GetLargePoolOffset() const { return LargePoolOffset; }

  // Sum over the pools of block size times block count, rounded up to PageSize (to 64 KiB when
  // PageSize is 0).
  static uint64 SmallPoolMemorySize(uint64 PageSize);

 private:
  void SleepUnlessCrashedThread() const;
  void* AllocateFromPool(FPool& Pool, uint64 Size);
  void* AllocateFromLargePool(uint64 Size);
  bool IsInSmallPools(const void* Ptr) const;
  bool IsInLargePool(const void* Ptr) const;
  FPool* FindPoolOfBlock(const uint8* Header);

  FCriticalSection Section;
  IMemoryAllocator* Previous;
  std::atomic<uint32> CrashedThreadId{0};

  uint8* LargePoolBase = nullptr;
  uint64 LargePoolReserved = 0;
  uint32 LargePoolOffset = 0;

  uint8* SmallPoolBase = nullptr;
  uint64 SmallPoolReserved = 0;
  uint64 SmallPoolUsed = 0;

  FPool Pools[NumPools];
};

// The process's crash-time allocator, built together with the global allocator; null before.
FCrashTimeAllocator* GetProcessCrashTimeAllocator();
