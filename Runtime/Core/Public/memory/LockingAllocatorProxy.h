// FLockingAllocatorProxy: makes an allocator that is not thread-safe usable from every thread.
#pragma once

#include "memory/CriticalSection.h"
#include "memory/MemoryAllocator.h"

// Runs every operation of the wrapped allocator inside one critical section. Does not own it.
class FLockingAllocatorProxy final : public IMemoryAllocator {
 public:
  explicit FLockingAllocatorProxy(IMemoryAllocator* InInner) : Inner(InInner) {}

  bool Exec(const TCHAR* Command, FOutputDevice& Output) override;
  void* Allocate(uint64 Size, uint32 Alignment) override;
  void* Reallocate(void* Ptr, uint64 Size, uint32 Alignment) override;
  void Release(void* Ptr) override;
  bool QueryAllocationSize(void* Ptr, uint64& OutSize) override;
  void Trim(bool bTrimThreadCaches) override;
  void DumpStats(FOutputDevice& Output) override;
  bool IsThreadSafe() const override { return true; }
  bool CheckHeap() override;
  const TCHAR* GetAllocatorName() const override;

 private:
  IMemoryAllocator* Inner;
  mutable FCriticalSection Section;
};

// Allocator itself when it is thread-safe; otherwise a new proxy around it, taken from the C heap
// (never from an allocator of this system) and meant to live as long as the process.
IMemoryAllocator* MakeAllocatorThreadSafe(IMemoryAllocator* Allocator);
