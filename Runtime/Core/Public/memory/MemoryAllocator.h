// IMemoryAllocator: the interface of every allocator and allocator proxy, and GlobalAllocator,
// the one the memory front functions use.
#pragma once

#include <atomic>

#include "CoreTypes.h"
#include "memory/Exec.h"

class FOutputDevice;

// The order of the operations is part of the interface: keep it.
class IMemoryAllocator : public FExec {
 public:
  ~IMemoryAllocator() override = default;

  // No allocator of this system has console commands.
  bool Exec(const TCHAR* Command, FOutputDevice& Output) override { return false; }

  // Alignment 0 asks for the allocator's default. Never null for a size above 0: running out of
  // memory ends the process.
  virtual void* Allocate(uint64 Size, uint32 Alignment) = 0;
  // As Allocate, but null when the memory is not there. Defaults to Allocate.
  virtual void* TryAllocate(uint64 Size, uint32 Alignment);
  // A null pointer allocates; a size of 0 releases the block and returns null.
  virtual void* Reallocate(void* Ptr, uint64 Size, uint32 Alignment) = 0;
  // As Reallocate, but null (the block kept) when the memory is not there. Defaults to Reallocate.
  virtual void* TryReallocate(void* Ptr, uint64 Size, uint32 Alignment);
  virtual void Release(void* Ptr) = 0;
  // The size an allocation of Size bytes really hands out. Defaults to Size.
  virtual uint64 FitAllocationSize(uint64 Size, uint32 Alignment);
  // The usable size of a block of this allocator; false when the allocator cannot tell.
  virtual bool QueryAllocationSize(void* Ptr, uint64& OutSize);

  // Maintenance hooks. No allocator of this system acts on them.
  virtual void Trim(bool bTrimThreadCaches) {}
  virtual void SetupThreadCaches() {}
  virtual void ClearThreadCaches() {}
  virtual void MarkThreadIdle() {}
  virtual void MarkThreadActive() {}
  virtual void UpdateStats() {}

  virtual void DumpStats(FOutputDevice& Output) {}
  virtual bool IsThreadSafe() const { return false; }
  virtual bool CheckHeap() { return true; }
  virtual const TCHAR* GetAllocatorName() const = 0;
};

// The allocator in use: null until the first front call that needs one creates it, then never
// replaced. Read without a lock.
extern std::atomic<IMemoryAllocator*> GlobalAllocator;
