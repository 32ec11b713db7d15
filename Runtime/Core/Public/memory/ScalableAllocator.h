// FScalableAllocator: the process-wide allocator, over TBB's scalable allocator.
#pragma once

#include "memory/MemoryAllocator.h"

// Adds the default alignment rule and the out-of-memory report; all state lives in TBB, which
// keeps per-thread caches and is safe to call from any thread.
class FScalableAllocator final : public IMemoryAllocator {
 public:
  // 16 for blocks of 16 bytes or more, 8 below; a larger requested alignment wins.
  static uint32 EffectiveAlignment(uint64 Size, uint32 Alignment);
  // The TBB version the program was built with, such as "2021.8"; tbbmalloc has no call that
  // reports the version loaded at run time.
  static const char* GetLibraryVersion();

  void* Allocate(uint64 Size, uint32 Alignment) override;
  void* TryAllocate(uint64 Size, uint32 Alignment) override;
  // With alignment 0 the block keeps the default rule.
  void* Reallocate(void* Ptr, uint64 Size, uint32 Alignment) override;
  void* TryReallocate(void* Ptr, uint64 Size, uint32 Alignment) override;
  void Release(void* Ptr) override;
  bool QueryAllocationSize(void* Ptr, uint64& OutSize) override;
  void DumpStats(FOutputDevice& Output) override;
  bool IsThreadSafe() const override { return true; }
  const TCHAR* GetAllocatorName() const override { return u"TBB"; }
};
