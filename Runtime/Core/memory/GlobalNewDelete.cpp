// Global operator new and delete, every form of them, routed through the memory front, so that
// objects, arrays and standard library buffers all come from the global allocator.
//
// Sanitizer builds leave them out: AddressSanitizer and ThreadSanitizer must own operator new to
// see every object, and two definitions would clash at link time.
#if defined(QUARNEL_SANITIZED)

// There the allocator's blocks come from the sanitizer's heap too. An allocation it cannot serve
// must still come back as null, so that the runtime's own out-of-memory report ends the process
// as in every other build, instead of the sanitizer stopping it first.
extern "C" const char* __asan_default_options() {
  return "allocator_may_return_null=1";
}
extern "C" const char* __tsan_default_options() {
  return "allocator_may_return_null=1";
}

#else

#include <cstddef>
#include <new>

#include "memory/Memory.h"

namespace {
// operator new must hand out a distinct block even for 0 bytes, for which the allocator gives null.
// Running out of memory ends the process inside Allocate, so no form ever throws or returns null.
void* AllocateObject(std::size_t Size, std::size_t Alignment) {
  return Allocate(Size != 0 ? Size : 1, static_cast<uint32>(Alignment));
}
}  // namespace

void* operator new(std::size_t Size) {
  return AllocateObject(Size, 0);
}
void* operator new[](std::size_t Size) {
  return AllocateObject(Size, 0);
}
void* operator new(std::size_t Size, const std::nothrow_t&) noexcept {
  return AllocateObject(Size, 0);
}
void* operator new[](std::size_t Size, const std::nothrow_t&) noexcept {
  return AllocateObject(Size, 0);
}
void* operator new(std::size_t Size, std::align_val_t Alignment) {
  return AllocateObject(Size, static_cast<std::size_t>(Alignment));
}
void* operator new[](std::size_t Size, std::align_val_t Alignment) {
  return AllocateObject(Size, static_cast<std::size_t>(Alignment));
}
void* operator new(std::size_t Size, std::align_val_t Alignment, const std::nothrow_t&) noexcept {
  return AllocateObject(Size, static_cast<std::size_t>(Alignment));
}
void* operator new[](std::size_t Size, std::align_val_t Alignment, const std::nothrow_t&) noexcept {
  return AllocateObject(Size, static_cast<std::size_t>(Alignment));
}

void operator delete(void* Ptr) noexcept {
  Release(Ptr);
}
void operator delete[](void* Ptr) noexcept {
  Release(Ptr);
}
void operator delete(void* Ptr, std::size_t) noexcept {
  Release(Ptr);
}
void operator delete[](void* Ptr, std::size_t) noexcept {
  Release(Ptr);
}
void operator delete(void* Ptr, const std::nothrow_t&) noexcept {
  Release(Ptr);
}
void operator delete[](void* Ptr, const std::nothrow_t&) noexcept {
  Release(Ptr);
}
void operator delete(void* Ptr, std::align_val_t) noexcept {
  Release(Ptr);
}
void operator delete[](void* Ptr, std::align_val_t) noexcept {
  Release(Ptr);
}
void operator delete(void* Ptr, std::size_t, std::align_val_t) noexcept {
  Release(Ptr);
}
void operator delete[](void* Ptr, std::size_t, std::align_val_t) noexcept {
  Release(Ptr);
}
void operator delete(void* Ptr, std::align_val_t, const std::nothrow_t&) noexcept {
  Release(Ptr);
}
void operator delete[](void* Ptr, std::align_val_t, const std::nothrow_t&) noexcept {
  Release(Ptr);
}

#endif
