// The memory front functions and the one-time creation of the global allocator.
#include "memory/Memory.h"

#include <cstdlib>
#include <new>

#include "MemoryInternal.h"
#include "memory/CrashTimeAllocator.h"
#include "memory/LockingAllocatorProxy.h"
#include "memory/MemoryFacts.h"
#include "memory/OutOfMemory.h"
#include "memory/ScalableAllocator.h"

constinit std::atomic<IMemoryAllocator*> GlobalAllocator{nullptr};

namespace {

std::atomic<uint32> Creations{0};

// Static storage: the crash-time allocator lives for the whole process and must not come from
// the allocator it stands in for. It is never destroyed, so its pools stay reserved.
alignas(FCrashTimeAllocator) unsigned char CrashTimeStorage[sizeof(FCrashTimeAllocator)];
std::atomic<FCrashTimeAllocator*> ProcessCrashTimeAllocator{nullptr};

// Nothing here may allocate through the front: the first caller is still inside it.
IMemoryAllocator* CreateGlobalAllocator() {
  FMemoryFacts::Get();

  void* Storage = std::malloc(sizeof(FScalableAllocator));
  if (Storage == nullptr) {
    ReportOutOfMemory(sizeof(FScalableAllocator), alignof(FScalableAllocator));
    return nullptr;
  }
  IMemoryAllocator* Allocator = new (Storage) FScalableAllocator();

  ProcessCrashTimeAllocator.store(new (CrashTimeStorage) FCrashTimeAllocator(Allocator),
                                  std::memory_order_release);

  Allocator = MakeAllocatorThreadSafe(Allocator);

  // Published last, so no thread ever sees an allocator whose set-up is unfinished.
  GlobalAllocator.store(Allocator, std::memory_order_release);
  Creations.fetch_add(1, std::memory_order_relaxed);
  return Allocator;
}

IMemoryAllocator* GetOrCreateAllocator() {
  IMemoryAllocator* Allocator = GlobalAllocator.load(std::memory_order_acquire);
  if (Allocator == nullptr) [[unlikely]] {
    // A function-local static: racing first callers block until the one creation has finished.
    static IMemoryAllocator* const Created = CreateGlobalAllocator();
    Allocator = Created;
  }
  return Allocator;
}

}  // namespace

void* Allocate(uint64 Size, uint32 Alignment) {
  return GetOrCreateAllocator()->Allocate(Size, Alignment);
}

void* Reallocate(void* Ptr, uint64 Size, uint32 Alignment) {
  return GetOrCreateAllocator()->Reallocate(Ptr, Size, Alignment);
}

void Release(void* Ptr) {
  if (Ptr != nullptr) {
    GetOrCreateAllocator()->Release(Ptr);
  }
}

uint64 FitAllocationSize(uint64 Size, uint32 Alignment) {
  IMemoryAllocator* Allocator = GlobalAllocator.load(std::memory_order_acquire);
  return Allocator != nullptr ? Allocator->FitAllocationSize(Size, Alignment) : Size;
}

FCrashTimeAllocator* GetProcessCrashTimeAllocator() {
  return ProcessCrashTimeAllocator.load(std::memory_order_acquire);
}

uint32 CountGlobalAllocatorCreations() {
  return Creations.load(std::memory_order_relaxed);
}
