// FLockFreeLinkPool: the process-wide pool of links that lock-free lists are built from.
#pragma once

#include <atomic>

#include "CoreTypes.h"
#include "threads/LockFreeStack.h"

struct FLockFreeLink {
  // Reserved for lists with two-way links; its low 26 bits are cleared when the link is freed.
  uint64 DoubleNext;
  // The stored pointer while in a list; while free, the index of the next free link of its
  // bundle.
  void* Payload;
  // The next link in a TLockFreeStack, 0 at the bottom. Atomic because a popping thread may
  // read it while another thread frees and reuses the link.
  std::atomic<uint32> SingleNext;
};

// Links are addressed by 26-bit indices in pages of 16384, allocated only when their first
// index is handed out and kept until the process ends. Each thread keeps a cache of free links,
// so allocating and freeing touch shared state only once per bundle of 64.
class FLockFreeLinkPool {
 public:
  static constexpr uint32 LinksPerPage = 16384;
  static constexpr uint32 MaxPages = 4096;
  static constexpr uint32 MaxLinks = 0x4000000;
  static constexpr int32 BundleSize = 64;

  static FLockFreeLinkPool& Get();

  // A zeroed link's index, never 0. Running out of indices is a fatal error.
  uint32 AllocateLink();
  // Gives link Index back to the calling thread's cache.
  void FreeLink(uint32 Index);

  FLockFreeLink* GetLink(uint32 Index) const {
    return Pages[Index / LinksPerPage].load(std::memory_order_acquire) + Index % LinksPerPage;
  }

  // How many indices have been handed to bundles so far, plus the unused index 0.
  uint32 GetIndexCounter() const { return IndexCounter.load(std::memory_order_relaxed); }
  // Bundles of 64 free links that threads handed back.
  const FLockFreeIndexStack& GetFreeBundles() const { return FreeBundles; }

  constexpr FLockFreeLinkPool() = default;

 private:
  uint32 MakeBundle();

  std::atomic<FLockFreeLink*> Pages[MaxPages] = {};
  std::atomic<uint32> IndexCounter{1};
  FLockFreeIndexStack FreeBundles;
};
