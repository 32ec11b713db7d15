// Front functions over the C heap.
#include "memory/Memory.h"

#include <cstdlib>

#include "FatalError.h"

namespace {
[[noreturn]] void ReportOutOfMemory(uint64 Size, uint32 Alignment) {
  ReportFatalError("Unknown", 197, "Ran out of memory allocating %llu bytes with alignment %u",
                   static_cast<unsigned long long>(Size), Alignment);
}
}  // namespace

void* Allocate(uint64 Size, uint32 Alignment) {
  void* Ptr = std::malloc(Size);
  if (Ptr == nullptr && Size != 0) {
    ReportOutOfMemory(Size, Alignment);
  }
  return Ptr;
}

void* Reallocate(void* Ptr, uint64 Size, uint32 Alignment) {
  if (Size == 0) {
    std::free(Ptr);
    return nullptr;
  }
  void* Result = std::realloc(Ptr, Size);
  if (Result == nullptr) {
    ReportOutOfMemory(Size, Alignment);
  }
  return Result;
}

void Release(void* Ptr) {
  std::free(Ptr);
}

uint64 FitAllocationSize(uint64 Size, uint32 Alignment) {
  return Size;
}
