// The crash-time allocator: 14 pools of fixed-size blocks and a large pool that only grows, all
// reserved when it is built.
#include "memory/CrashTimeAllocator.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "MemoryPlatformInternal.h"
#include "memory/MemoryFacts.h"

namespace {

struct FPoolShape {
  uint32 Size;
  uint32 MaxNumAllocations;
};

// Sizes ascend and each is a multiple of 16, so adding the header keeps every block 16-aligned.
// Allocate relies on this order to pick the smallest pool that fits and to spill into the next
// larger one.
constexpr FPoolShape PoolShapes[FCrashTimeAllocator::NumPools] = {
    {64, 224}, {96, 144},  {128, 80},  {192, 560}, {256, 384}, {384, 208},  {512, 48},
    {768, 32}, {1024, 32}, {2048, 32}, {4096, 32}, {8192, 32}, {16384, 16}, {32768, 16},
};

// Room recorded per pool beyond its blocks.
constexpr uint64 PoolMemorySlack = 16384;
// Used when the system does not say how large its pages are.
constexpr uint64 FallbackPageSize = 64 * 1024;

struct FBlockHeader {
  // 0 while the block is free.
  uint64 Size;
  uint8* Data;
};
static_assert(sizeof(FBlockHeader) == FCrashTimeAllocator::BlockHeaderSize);

// The header sits directly before the data in every block of both pools, so the data pointer alone
// locates it.
FBlockHeader* HeaderOf(void* Data) {
  return reinterpret_cast<FBlockHeader*>(static_cast<uint8*>(Data) -
                                         FCrashTimeAllocator::BlockHeaderSize);
}

// Example: 1680640 bytes with 4096-byte pages gives 411 pages, or 1683456 bytes. A page size of 0
// falls back to 64 KiB.
uint64 RoundUpToPages(uint64 Size, uint64 PageSize) {
  const uint64 Page = PageSize != 0 ? PageSize : FallbackPageSize;
  return (Size + Page - 1) / Page * Page;
}

// Formats on the stack, or in a C heap buffer doubled until the text fits: the allocators of this
// system are exactly what may be broken when this runs.
void WriteMessage(const char* Format, ...) __attribute__((format(printf, 1, 2)));
void WriteMessage(const char* Format, ...) {
  char Stack[512];
  va_list Args;
  va_start(Args, Format);
  const int Needed = std::vsnprintf(Stack, sizeof(Stack), Format, Args);
  va_end(Args);
  // A negative result is a formatting error, and the message is dropped.
  if (Needed < 0) {
    return;
  }
  if (size_t(Needed) < sizeof(Stack)) {
    WriteDebugOutput(Stack);
    return;
  }
  // Needed is already known from the first attempt, so the loop only doubles Capacity until it
  // exceeds Needed. Example: 1500 characters need a second try, at 2048.
  for (size_t Capacity = 1024;; Capacity *= 2) {
    char* Heap = static_cast<char*>(std::malloc(Capacity));
    if (Heap == nullptr) {
      // If even the C heap fails, the text truncated to the stack buffer is printed instead.
      WriteDebugOutput(Stack);
      return;
    }
    // The first vsnprintf consumed Args, so it must be started again before each retry.
    va_start(Args, Format);
    std::vsnprintf(Heap, Capacity, Format, Args);
    va_end(Args);
    if (size_t(Needed) < Capacity) {
      WriteDebugOutput(Heap);
      std::free(Heap);
      return;
    }
    std::free(Heap);
  }
}

[[noreturn]] void EndProcess() {
  // _Exit runs no atexit handlers or static destructors, so nothing further passes through the
  // allocators.
  std::_Exit(EXIT_FAILURE);
}

// Exact match only: "pooled" does not match a name of "pooled2", because the candidate ends while
// the name still has '2'. The loop then goes on and matches "pooled2".
bool IsPreviousAllocatorResizable(const TCHAR* Name) {
  static const TCHAR* const Resizable[] = {u"pooled", u"pooled2", u"jemalloc"};
  for (const TCHAR* Candidate : Resizable) {
    const TCHAR* A = Candidate;
    const TCHAR* B = Name;
    while (*A != 0 && *A == *B) {
      ++A;
      ++B;
    }
    if (*A == *B) {
      return true;
    }
  }
  return false;
}

}  // namespace

// The 14 pools need 1680640 bytes with 16-byte headers. Example: the first pool takes (64 + 16) *
// 224 = 17920 of them.
uint64 FCrashTimeAllocator::SmallPoolMemorySize(uint64 PageSize) {
  uint64 Total = 0;
  for (const FPoolShape& Shape : PoolShapes) {
    Total += (uint64(Shape.Size) + BlockHeaderSize) * Shape.MaxNumAllocations;
  }
  return RoundUpToPages(Total, PageSize);
}

FCrashTimeAllocator::FCrashTimeAllocator(IMemoryAllocator* InPrevious) : Previous(InPrevious) {
  const uint64 PageSize = FMemoryFacts::Get().PageSize;
  LargePoolReserved = RoundUpToPages(LARGE_MEMORYPOOL_SIZE, PageSize);
  LargePoolBase = static_cast<uint8*>(ReservePoolMemory(LargePoolReserved));

  // Computed once, with the page size of the first construction, and reused by any later one.
  static const uint64 SmallPoolTotal = SmallPoolMemorySize(PageSize);
  SmallPoolReserved = SmallPoolTotal;
  SmallPoolBase = static_cast<uint8*>(ReservePoolMemory(SmallPoolReserved));

  if (LargePoolBase == nullptr || SmallPoolBase == nullptr) {
    WriteMessage("Memory pools allocations failed, exiting...\n");
    EndProcess();
  }
  // Every block address is derived from these bases, so a base off 16 would misalign all data
  // pointers in its pool.
  if (reinterpret_cast<uintptr_t>(LargePoolBase) % 16 != 0 ||
      reinterpret_cast<uintptr_t>(SmallPoolBase) % 16 != 0) {
    WriteMessage("OS allocations must be aligned to a value multiple of 16, exiting...\n");
    EndProcess();
  }

  // Blocks are carved back to back in pool order, so SmallPoolUsed ends at the unrounded total.
  // IsInSmallPools and FindPoolOfBlock both depend on this layout.
  for (int32 Index = 0; Index < NumPools; ++Index) {
    FPool& Pool = Pools[Index];
    Pool.BlockSize = PoolShapes[Index].Size + uint32(BlockHeaderSize);
    Pool.MaxNumAllocations = PoolShapes[Index].MaxNumAllocations;
    for (uint32 Block = 0; Block < Pool.MaxNumAllocations; ++Block) {
      uint8* HeaderAddress = SmallPoolBase + SmallPoolUsed;
      FBlockHeader* Header = reinterpret_cast<FBlockHeader*>(HeaderAddress);
      Header->Size = 0;
      Header->Data = HeaderAddress + BlockHeaderSize;
      Pool.Blocks[Block] = HeaderAddress;
      SmallPoolUsed += Pool.BlockSize;
    }
    // Example: the first pool records 224 * 80 + 16384 = 34304 bytes.
    Pool.MemorySize = uint64(Pool.MaxNumAllocations) * Pool.BlockSize + PoolMemorySlack;
  }
}

FCrashTimeAllocator::~FCrashTimeAllocator() {
  ReleasePoolMemory(LargePoolBase, LargePoolReserved);
  ReleasePoolMemory(SmallPoolBase, SmallPoolReserved);
}

void FCrashTimeAllocator::RecordCrashedThread() {
  CrashedThreadId.store(GetCallingThreadId(), std::memory_order_release);
}

// Only the thread stored by RecordCrashedThread gets past this. Every other caller is parked for
// good inside the call.
void FCrashTimeAllocator::SleepUnlessCrashedThread() const {
  if (CrashedThreadId.load(std::memory_order_acquire) != GetCallingThreadId()) {
    SleepForever();
  }
}

void* FCrashTimeAllocator::Allocate(uint64 Size, uint32 Alignment) {
  SleepUnlessCrashedThread();
  FScopeLock Lock(Section);
  // This is only reported, and the request is served like any other.
  if (Alignment > 16) {
    WriteMessage("Alignment > 16 is not supported\n");
  }
  for (FPool& Pool : Pools) {
    // First fit in ascending size. Example: 100 bytes skips the 64 and 96 pools and takes a 128
    // block. Over 32768 bytes, or with every fitting pool full, the request goes to the large
    // pool.
    if (Pool.NumUsed < Pool.MaxNumAllocations && Pool.BlockSize - BlockHeaderSize >= Size) {
      return AllocateFromPool(Pool, Size);
    }
  }
  return AllocateFromLargePool(Size);
}

// Scans the blocks linearly for a header with Size 0. HighestIndex and HighestNumUsed are
// high-water marks, and the 0xFE fill covers only the requested bytes.
void* FCrashTimeAllocator::AllocateFromPool(FPool& Pool, uint64 Size) {
  for (uint32 Index = 0; Index < Pool.MaxNumAllocations; ++Index) {
    FBlockHeader* Header = reinterpret_cast<FBlockHeader*>(Pool.Blocks[Index]);
    if (Header->Size != 0) {
      continue;
    }
    ++Pool.NumUsed;
    ++Pool.TotalAllocations;
    if (Index > Pool.HighestIndex) {
      Pool.HighestIndex = Index;
    }
    if (Pool.NumUsed > Pool.HighestNumUsed) {
      Pool.HighestNumUsed = Pool.NumUsed;
    }
    // A recorded size of 0 marks a free block, so an empty request still records one byte.
    Header->Size = Size != 0 ? Size : 1;
    std::memset(Header->Data, 0xFE, Size);
    return Header->Data;
  }
  // Reached only when no header is free even though NumUsed was below the maximum.
  WriteMessage("AllocateFromPool run out of memory allocating %u bytes for %u allocations\n",
               uint32(Size), Pool.MaxNumAllocations);
  WriteMessage("Please increase MaxNumAllocations for that pool, exiting...\n");
  EndProcess();
}

void* FCrashTimeAllocator::AllocateFromLargePool(uint64 Size) {
  // Example: an offset of 100 rounds to 112, so the header is at 112 and the data at 128. A
  // request of 40000 bytes then leaves the offset at 40128.
  const uint64 AlignedOffset = (uint64(LargePoolOffset) + 15) & ~uint64(15);
  // Written so that no sum can wrap, however large the request.
  if (AlignedOffset + BlockHeaderSize > LARGE_MEMORYPOOL_SIZE ||
      Size > LARGE_MEMORYPOOL_SIZE - AlignedOffset - BlockHeaderSize) {
    WriteMessage("CrashTimeAllocator run out of memory allocating %u bytes, free %u bytes\n",
                 uint32(Size), uint32(LARGE_MEMORYPOOL_SIZE - AlignedOffset));
    WriteMessage("Please increase LARGE_MEMORYPOOL_SIZE, exiting...\n");
    EndProcess();
  }
  uint8* HeaderAddress = LargePoolBase + AlignedOffset;
  FBlockHeader* Header = reinterpret_cast<FBlockHeader*>(HeaderAddress);
  Header->Size = Size;
  Header->Data = HeaderAddress + BlockHeaderSize;
  LargePoolOffset = uint32(AlignedOffset + BlockHeaderSize + Size);
  WriteMessage("Malloc Size=%u LargeMemoryPoolOffset=%u \n", uint32(Size), LargePoolOffset);
  return Header->Data;
}

bool FCrashTimeAllocator::IsInSmallPools(const void* Ptr) const {
  const uint8* Address = static_cast<const uint8*>(Ptr);
  // SmallPoolUsed bounds the range, so the unused page-rounding tail never counts as pool memory.
  return Address >= SmallPoolBase && Address < SmallPoolBase + SmallPoolUsed;
}

bool FCrashTimeAllocator::IsInLargePool(const void* Ptr) const {
  const uint8* Address = static_cast<const uint8*>(Ptr);
  // Only bytes already handed out count, since the bound is the current offset.
  return Address >= LargePoolBase && Address < LargePoolBase + LargePoolOffset;
}

FCrashTimeAllocator::FPool* FCrashTimeAllocator::FindPoolOfBlock(const uint8* Header) {
  // Each pool's blocks lie one after another, so the address alone names the pool and the block;
  // a block whose pool has since filled up, or that was placed in a later pool because its own
  // was full, is still found.
  for (FPool& Pool : Pools) {
    const uint8* First = Pool.Blocks[0];
    const uint64 PoolBytes = uint64(Pool.MaxNumAllocations) * Pool.BlockSize;
    if (Header >= First && Header < First + PoolBytes) {
      // An address inside a pool's range but off a block boundary gives null, with no further
      // search.
      return uint64(Header - First) % Pool.BlockSize == 0 ? &Pool : nullptr;
    }
  }
  return nullptr;
}

// Only small-pool blocks are ever freed. Large-pool blocks and blocks of the previous allocator
// are left as they are.
void FCrashTimeAllocator::Release(void* Ptr) {
  SleepUnlessCrashedThread();
  if (Ptr == nullptr) {
    return;
  }
  FScopeLock Lock(Section);
  if (!IsInSmallPools(Ptr)) {
    return;
  }
  const uint8* HeaderAddress = static_cast<const uint8*>(Ptr) - BlockHeaderSize;
  FPool* Pool = FindPoolOfBlock(HeaderAddress);
  FBlockHeader* Header = HeaderOf(Ptr);
  // A second release of the same block would count it free twice.
  if (Pool == nullptr || Header->Size == 0) {
    return;
  }
  // The 0xCD fill covers the whole block payload, not just the recorded size.
  std::memset(Ptr, 0xCD, Pool->BlockSize - BlockHeaderSize);
  Header->Size = 0;
  --Pool->NumUsed;
}

void* FCrashTimeAllocator::Reallocate(void* Ptr, uint64 Size, uint32 Alignment) {
  SleepUnlessCrashedThread();
  if (Ptr == nullptr) {
    // A null pointer becomes a plain allocation at 16-byte alignment, whatever Alignment says.
    // Allocate and Release below also take Section while this scope holds it.
    return Allocate(Size, 16);
  }
  if (Size == 0) {
    Release(Ptr);
    return nullptr;
  }
  FScopeLock Lock(Section);
  uint64 OldSize = 0;
  if (IsInSmallPools(Ptr) || IsInLargePool(Ptr)) {
    OldSize = HeaderOf(Ptr)->Size;
  } else {
    // A block from the previous allocator is accepted only when that allocator's name is on the
    // resizable list and it reports a nonzero size.
    if (Previous == nullptr || !IsPreviousAllocatorResizable(Previous->GetAllocatorName())) {
      WriteMessage(
          "Realloc from previous malloc - we don't know how to get allocation size, "
          "exiting...\n");
      EndProcess();
    }
    if (!Previous->QueryAllocationSize(Ptr, OldSize) || OldSize == 0) {
      WriteMessage(
          "Realloc from previous malloc - we were not able to get correct allocation size, "
          "exiting...\n");
      EndProcess();
    }
  }
  void* Result = Allocate(Size, 16);
  // Copies the smaller of the two sizes, so growing copies the old contents and shrinking
  // truncates them.
  std::memcpy(Result, Ptr, OldSize < Size ? OldSize : Size);
  // 32768 bytes is the largest small-pool payload, so only moves of larger blocks are logged.
  if (OldSize > 32768) {
    WriteMessage("Realloc PtrSize=%u NewSize=%u PooledPtr=0x%016llx\n", uint32(OldSize),
                 uint32(Size),
                 static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(Result)));
  }
  Release(Ptr);
  return Result;
}

bool FCrashTimeAllocator::QueryAllocationSize(void* Ptr, uint64& OutSize) {
  // Only blocks of this allocator carry a header to read.
  if (!IsInSmallPools(Ptr) && !IsInLargePool(Ptr)) {
    return false;
  }
  OutSize = HeaderOf(Ptr)->Size;
  return true;
}
