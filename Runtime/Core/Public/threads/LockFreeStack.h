// TLockFreeStack: a last-in, first-out list of pool links whose head is one 64-bit word.
#pragma once

#include <atomic>

#include "CoreTypes.h"

// The head holds the top link's index in bits 0-25 and a change counter in bits 26-63 that
// grows on every push and pop, so a thread holding a stale head can never install it again.
// Links come from FLockFreeLinkPool; index 0 means no link. Any thread may push and pop.
class alignas(64) FLockFreeIndexStack {
 public:
  static constexpr uint64 IndexMask = 0x3FFFFFFull;
  static constexpr uint64 CounterStep = 0x4000000ull;

  // Pushes the link with index Index, which must not be in any list.
  void Push(uint32 Index);
  // The top link's index, or 0 when the list is empty (the head is then left alone).
  uint32 Pop();
  uint64 GetHead() const { return Head.load(std::memory_order_acquire); }

 protected:
  // The pointer form: the pointer rides in a link taken from the pool, given back on pop.
  void PushPointer(void* Payload);
  void* PopPointer();

 private:
  std::atomic<uint64> Head{0};
};
// alignas(64) alone pads the head out to its own cache line.
static_assert(sizeof(FLockFreeIndexStack) == 64);

// A list of pointers; it never owns what they point to.
template <typename T>
class TLockFreeStack : public FLockFreeIndexStack {
 public:
  void Push(T* Item) { PushPointer(Item); }
  // The most recently pushed pointer, or null when the list is empty.
  T* Pop() { return static_cast<T*>(PopPointer()); }
};
