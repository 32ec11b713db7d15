// Default behaviour of the allocator interface.
#include "memory/MemoryAllocator.h"

// The default simply forwards, so it inherits Allocate's failure behaviour.
void* IMemoryAllocator::TryAllocate(uint64 Size, uint32 Alignment) {
  return Allocate(Size, Alignment);
}

void* IMemoryAllocator::TryReallocate(void* Ptr, uint64 Size, uint32 Alignment) {
  return Reallocate(Ptr, Size, Alignment);
}

// The default adds no slack and returns the request unchanged.
uint64 IMemoryAllocator::FitAllocationSize(uint64 Size, uint32 Alignment) {
  return Size;
}

// The default knows no sizes, so it leaves OutSize untouched.
bool IMemoryAllocator::QueryAllocationSize(void* Ptr, uint64& OutSize) {
  return false;
}
