// The compare-and-swap loops of the lock-free stack.
#include "threads/LockFreeStack.h"

#include "threads/LockFreeLinkPool.h"
#include "threads/Sleep.h"

namespace {
// Once the counter is at its maximum the next change wraps it to 0; pausing first gives a
// thread that still holds a head from the previous round the time to fail its swap.
constexpr uint64 CounterAtMaximum = 0xFFFFFFFFFC000000ull;
}  // namespace

void FLockFreeIndexStack::Push(uint32 Index) {
  FLockFreeLink* Link = FLockFreeLinkPool::Get().GetLink(Index);
  uint64 Old = Head.load(std::memory_order_acquire);
  for (;;) {
    if (Old >= CounterAtMaximum) {
      SleepSeconds(0.001f);
    }
    Link->SingleNext.store(static_cast<uint32>(Old & IndexMask), std::memory_order_relaxed);
    const uint64 New = ((Old & ~IndexMask) + CounterStep) | Index;
    if (Head.compare_exchange_weak(Old, New, std::memory_order_release,
                                   std::memory_order_acquire)) {
      return;
    }
  }
}

uint32 FLockFreeIndexStack::Pop() {
  FLockFreeLinkPool& Pool = FLockFreeLinkPool::Get();
  uint64 Old = Head.load(std::memory_order_acquire);
  for (;;) {
    const uint32 Top = static_cast<uint32>(Old & IndexMask);
    if (Top == 0) {
      return 0;
    }
    if (Old >= CounterAtMaximum) {
      SleepSeconds(0.001f);
    }
    // The link may be popped and reused meanwhile: then its next is stale, but the counter
    // makes the swap below fail. Links are never unmapped, so the read itself is safe.
    FLockFreeLink* Link = Pool.GetLink(Top);
    const uint64 Next = Link->SingleNext.load(std::memory_order_relaxed);
    const uint64 New = ((Old & ~IndexMask) + CounterStep) | Next;
    if (Head.compare_exchange_weak(Old, New, std::memory_order_acq_rel,
                                   std::memory_order_acquire)) {
      Link->SingleNext.store(0, std::memory_order_relaxed);
      return Top;
    }
  }
}

void FLockFreeIndexStack::PushPointer(void* Payload) {
  FLockFreeLinkPool& Pool = FLockFreeLinkPool::Get();
  const uint32 Index = Pool.AllocateLink();
  Pool.GetLink(Index)->Payload = Payload;
  Push(Index);
}

void* FLockFreeIndexStack::PopPointer() {
  const uint32 Index = Pop();
  if (Index == 0) {
    return nullptr;
  }
  FLockFreeLinkPool& Pool = FLockFreeLinkPool::Get();
  void* Payload = Pool.GetLink(Index)->Payload;
  Pool.FreeLink(Index);
  return Payload;
}
