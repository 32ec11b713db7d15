// The process-wide allocator over TBB's scalable allocator.
#include "memory/ScalableAllocator.h"

#include <initializer_list>
#include <iterator>

#include "memory/OutOfMemory.h"
#include "memory/OutputDevice.h"

#include <tbb/version.h>

#if !defined(QUARNEL_SANITIZED)

#include <tbb/scalable_allocator.h>

namespace {
void* BackendAlignedMalloc(size_t Size, size_t Alignment) {
  return scalable_aligned_malloc(Size, Alignment);
}
void* BackendRealloc(void* Ptr, size_t Size) {
  return scalable_realloc(Ptr, Size);
}
void* BackendAlignedRealloc(void* Ptr, size_t Size, size_t Alignment) {
  return scalable_aligned_realloc(Ptr, Size, Alignment);
}
void BackendFree(void* Ptr) {
  scalable_free(Ptr);
}
size_t BackendBlockSize(void* Ptr) {
  return scalable_msize(Ptr);
}
}  // namespace

#else

#include <malloc.h>

#include <cstdlib>
#include <cstring>

// Sanitizer builds keep every block in the sanitizer's own heap, for the reason they leave
// operator new to it (GlobalNewDelete.cpp): AddressSanitizer cannot see overruns of, nor find
// pointers held in, memory that TBB maps for itself, and ThreadSanitizer cannot see TBB's
// internal synchronisation. The alignment rule and the out-of-memory report stay the same.
namespace {
void* BackendAlignedMalloc(size_t Size, size_t Alignment) {
  void* Ptr = nullptr;
  return Size != 0 && posix_memalign(&Ptr, Alignment, Size) == 0 ? Ptr : nullptr;
}
void* BackendAlignedRealloc(void* Ptr, size_t Size, size_t Alignment) {
  if (Ptr == nullptr) {
    return BackendAlignedMalloc(Size, Alignment);
  }
  if (Size == 0) {
    std::free(Ptr);
    return nullptr;
  }
  void* Result = BackendAlignedMalloc(Size, Alignment);
  if (Result != nullptr) {
    const size_t OldSize = malloc_usable_size(Ptr);
    std::memcpy(Result, Ptr, OldSize < Size ? OldSize : Size);
    std::free(Ptr);
  }
  return Result;
}
// The sanitizers' malloc aligns to 8 only, so even the default alignment is asked for explicitly.
void* BackendRealloc(void* Ptr, size_t Size) {
  return BackendAlignedRealloc(Ptr, Size, FScalableAllocator::EffectiveAlignment(Size, 0));
}
void BackendFree(void* Ptr) {
  std::free(Ptr);
}
size_t BackendBlockSize(void* Ptr) {
  return malloc_usable_size(Ptr);
}
}  // namespace

#endif

const char* FScalableAllocator::GetLibraryVersion() {
  return TBB_VERSION_STRING;
}

uint32 FScalableAllocator::EffectiveAlignment(uint64 Size, uint32 Alignment) {
  const uint32 Default = Size >= 16 ? 16 : 8;
  return Alignment > Default ? Alignment : Default;
}

void* FScalableAllocator::Allocate(uint64 Size, uint32 Alignment) {
  void* Ptr = TryAllocate(Size, Alignment);
  if (Ptr == nullptr && Size != 0) {
    ReportOutOfMemory(Size, Alignment);
  }
  return Ptr;
}

void* FScalableAllocator::TryAllocate(uint64 Size, uint32 Alignment) {
  return BackendAlignedMalloc(Size, EffectiveAlignment(Size, Alignment));
}

void* FScalableAllocator::Reallocate(void* Ptr, uint64 Size, uint32 Alignment) {
  void* Result = TryReallocate(Ptr, Size, Alignment);
  if (Result == nullptr && Size != 0) {
    ReportOutOfMemory(Size, Alignment);
  }
  return Result;
}

void* FScalableAllocator::TryReallocate(void* Ptr, uint64 Size, uint32 Alignment) {
  if (Alignment == 0) {
    return BackendRealloc(Ptr, Size);
  }
  return BackendAlignedRealloc(Ptr, Size, EffectiveAlignment(Size, Alignment));
}

void FScalableAllocator::Release(void* Ptr) {
  if (Ptr != nullptr) {
    BackendFree(Ptr);
  }
}

bool FScalableAllocator::QueryAllocationSize(void* Ptr, uint64& OutSize) {
  OutSize = BackendBlockSize(Ptr);
  return true;
}

// Joined by hand into a line of fixed room, as the string library sits above the allocator.
void FScalableAllocator::DumpStats(FOutputDevice& Output) {
  TCHAR Line[96] = {};
  int32 Length = 0;
  for (const TCHAR* Part : {u"Allocator Stats for ", GetAllocatorName(), u": (not implemented)"}) {
    for (; *Part != 0 && Length < static_cast<int32>(std::size(Line)) - 1; ++Part) {
      Line[Length++] = *Part;
    }
  }
  Output.Log(Line);
}
