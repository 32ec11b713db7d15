// The locking proxy: each operation of the wrapped allocator runs inside one critical section.
#include "memory/LockingAllocatorProxy.h"

#include <cstdlib>
#include <new>

#include "memory/OutOfMemory.h"

// Each forward holds Section for the whole inner call, so the wrapped allocator never runs two
// operations at once.
bool FLockingAllocatorProxy::Exec(const TCHAR* Command, FOutputDevice& Output) {
  FScopeLock Lock(Section);
  return Inner->Exec(Command, Output);
}

void* FLockingAllocatorProxy::Allocate(uint64 Size, uint32 Alignment) {
  FScopeLock Lock(Section);
  return Inner->Allocate(Size, Alignment);
}

void* FLockingAllocatorProxy::Reallocate(void* Ptr, uint64 Size, uint32 Alignment) {
  FScopeLock Lock(Section);
  return Inner->Reallocate(Ptr, Size, Alignment);
}

void FLockingAllocatorProxy::Release(void* Ptr) {
  FScopeLock Lock(Section);
  Inner->Release(Ptr);
}

bool FLockingAllocatorProxy::QueryAllocationSize(void* Ptr, uint64& OutSize) {
  FScopeLock Lock(Section);
  return Inner->QueryAllocationSize(Ptr, OutSize);
}

void FLockingAllocatorProxy::Trim(bool bTrimThreadCaches) {
  FScopeLock Lock(Section);
  Inner->Trim(bTrimThreadCaches);
}

void FLockingAllocatorProxy::DumpStats(FOutputDevice& Output) {
  FScopeLock Lock(Section);
  Inner->DumpStats(Output);
}

bool FLockingAllocatorProxy::CheckHeap() {
  FScopeLock Lock(Section);
  return Inner->CheckHeap();
}

const TCHAR* FLockingAllocatorProxy::GetAllocatorName() const {
  FScopeLock Lock(Section);
  return Inner->GetAllocatorName();
}

// Allocators that already report thread safety are returned unwrapped. The proxy itself comes from
// the C heap, not from any allocator of this system.
IMemoryAllocator* MakeAllocatorThreadSafe(IMemoryAllocator* Allocator) {
  if (Allocator->IsThreadSafe()) {
    return Allocator;
  }
  void* Storage = std::malloc(sizeof(FLockingAllocatorProxy));
  if (Storage == nullptr) {
    ReportOutOfMemory(sizeof(FLockingAllocatorProxy), alignof(FLockingAllocatorProxy));
    // If the report returns, the caller gets the unwrapped allocator back.
    return Allocator;
  }
  return new (Storage) FLockingAllocatorProxy(Allocator);
}
