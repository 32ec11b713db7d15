// Link allocation: per-thread caches of bundles, fed by a shared counter and a stack of
// bundles that threads handed back.
#include "threads/LockFreeLinkPool.h"

#include <cstring>

#include "FatalError.h"
#include "memory/Memory.h"

namespace {

// Free links a thread keeps for itself. A bundle is a chain of free links through their
// payload fields; its head's index stands for the whole bundle.
struct FLinkCache {
  uint32 FullBundle;
  uint32 PartialBundle;
  int32 NumPartial;
};

thread_local FLinkCache LinkCache = {0, 0, 0};

constexpr uint64 DoubleNextIndexMask = 0x3FFFFFFull;

uint32 NextFreeOf(const FLockFreeLink* Link) {
  return static_cast<uint32>(reinterpret_cast<uintptr_t>(Link->Payload));
}

void* AsPayload(uint32 Index) {
  return reinterpret_cast<void*>(static_cast<uintptr_t>(Index));
}

// Built at compile time, so the counter already reads 1 before any code runs.
constinit FLockFreeLinkPool ProcessLinkPool;

}  // namespace

FLockFreeLinkPool& FLockFreeLinkPool::Get() {
  return ProcessLinkPool;
}

uint32 FLockFreeLinkPool::MakeBundle() {
  const uint32 First = IndexCounter.fetch_add(BundleSize, std::memory_order_relaxed);
  if (static_cast<uint64>(First) + BundleSize > MaxLinks) {
    ReportFatalError(__FILE__, __LINE__, "Consumed %d lock free links; there are no more.",
                     static_cast<int32>(MaxLinks));
  }
  uint32 Bundle = 0;
  for (uint32 Index = First; Index < First + BundleSize; ++Index) {
    std::atomic<FLockFreeLink*>& Page = Pages[Index / LinksPerPage];
    if (Page.load(std::memory_order_acquire) == nullptr) {
      auto* NewPage =
          static_cast<FLockFreeLink*>(Allocate(sizeof(FLockFreeLink) * uint64(LinksPerPage)));
      std::memset(static_cast<void*>(NewPage), 0, sizeof(FLockFreeLink) * LinksPerPage);
      FLockFreeLink* Expected = nullptr;
      if (!Page.compare_exchange_strong(Expected, NewPage, std::memory_order_acq_rel)) {
        Release(NewPage);
      }
    }
    FLockFreeLink* Link = GetLink(Index);
    Link->DoubleNext = 0;
    Link->SingleNext.store(0, std::memory_order_relaxed);
    Link->Payload = AsPayload(Bundle);
    Bundle = Index;
  }
  return Bundle;
}

uint32 FLockFreeLinkPool::AllocateLink() {
  FLinkCache& Cache = LinkCache;
  if (Cache.PartialBundle == 0) {
    if (Cache.FullBundle != 0) {
      Cache.PartialBundle = Cache.FullBundle;
      Cache.FullBundle = 0;
    } else {
      Cache.PartialBundle = FreeBundles.Pop();
      if (Cache.PartialBundle == 0) {
        Cache.PartialBundle = MakeBundle();
      }
    }
    Cache.NumPartial = BundleSize;
  }
  const uint32 Index = Cache.PartialBundle;
  FLockFreeLink* Link = GetLink(Index);
  Cache.PartialBundle = NextFreeOf(Link);
  --Cache.NumPartial;
  Link->Payload = nullptr;
  return Index;
}

void FLockFreeLinkPool::FreeLink(uint32 Index) {
  FLinkCache& Cache = LinkCache;
  if (Cache.NumPartial >= BundleSize) {
    if (Cache.FullBundle != 0) {
      FreeBundles.Push(Cache.FullBundle);
    }
    Cache.FullBundle = Cache.PartialBundle;
    Cache.PartialBundle = 0;
    Cache.NumPartial = 0;
  }
  FLockFreeLink* Link = GetLink(Index);
  Link->DoubleNext &= ~DoubleNextIndexMask;
  Link->SingleNext.store(0, std::memory_order_relaxed);
  Link->Payload = AsPayload(Cache.PartialBundle);
  Cache.PartialBundle = Index;
  ++Cache.NumPartial;
}
