/*
 * Tests the lock-free index stack, the pointer stack TLockFreeStack built on it, the shared link
 * pool that hands out link indices through per-thread caches and moves its counter by 64 at a
 * time, and the pool of wait events. Single-thread cases check what GetHead and GetIndexCounter
 * expose: head values never repeat, order is last in first out, a fresh bundle comes out from its
 * top index, and freed links return to the shared free-bundle stack only past a threshold. A
 * concurrent case then checks that each item remains exactly once.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "threads/LockFreeLinkPool.h"
#include "threads/LockFreeStack.h"
#include "threads/WaitEventPool.h"

namespace {

// Runs Body on a new thread, whose link cache starts empty.
template <typename Callable>
void RunOnFreshThread(Callable&& Body) {
  // Joining before returning keeps the caller's locals alive for the lambda and lets its checks
  // finish within the test.
  std::thread Thread(std::forward<Callable>(Body));
  Thread.join();
}

}  // namespace

TEST(LockFreeStackTest, PoppingAnEmptyStackChangesNothing) {
  TLockFreeStack<int32> Stack;
  EXPECT_EQ(Stack.Pop(), nullptr);
  // The base index stack reports an empty pop as link 0, where TLockFreeStack::Pop gives nullptr.
  EXPECT_EQ(Stack.FLockFreeIndexStack::Pop(), 0u);
  EXPECT_EQ(Stack.GetHead(), 0u);
}

// A head that leaves and comes back with the same link is never the same head again, so that a
// pop that read the old one cannot take the new one for it.
TEST(LockFreeStackTest, HeadNeverRepeatsAcrossChanges) {
  FLockFreeLinkPool& Pool = FLockFreeLinkPool::Get();
  FLockFreeIndexStack Stack;
  const uint32 Link = Pool.AllocateLink();
  std::vector<uint64> Heads = {Stack.GetHead()};
  // Three push-and-pop rounds on one link give seven head values, counting the first; after
  // sorting, adjacent_find checks that no two are equal.
  for (int32 Round = 0; Round < 3; ++Round) {
    Stack.Push(Link);
    Heads.push_back(Stack.GetHead());
    EXPECT_EQ(Stack.Pop(), Link);
    Heads.push_back(Stack.GetHead());
  }
  std::sort(Heads.begin(), Heads.end());
  EXPECT_EQ(std::adjacent_find(Heads.begin(), Heads.end()), Heads.end());
  Pool.FreeLink(Link);
}

TEST(LockFreeStackTest, PointersComeBackLastInFirstOut) {
  int32 Items[3] = {};
  TLockFreeStack<int32> Stack;
  for (int32& Item : Items) {
    Stack.Push(&Item);
  }
  EXPECT_EQ(Stack.Pop(), &Items[2]);
  EXPECT_EQ(Stack.Pop(), &Items[1]);
  EXPECT_EQ(Stack.Pop(), &Items[0]);
  EXPECT_EQ(Stack.Pop(), nullptr);
}

TEST(LockFreeLinkPoolTest, FreshBundleIsHandedOutFromItsHighestIndex) {
  FLockFreeLinkPool& Pool = FLockFreeLinkPool::Get();
  RunOnFreshThread([&] {
    // Bundles other threads handed back are used up first; then the counter moves. In a fresh
    // process that happens at once, with the counter at 1, so the first link is 64.
    const uint32 CounterBefore = Pool.GetIndexCounter();
    std::vector<uint32> Taken;
    do {
      Taken.push_back(Pool.AllocateLink());
    } while (Pool.GetIndexCounter() == CounterBefore);
    Taken.push_back(Pool.AllocateLink());
    EXPECT_EQ(Pool.GetIndexCounter(), CounterBefore + 64);
    EXPECT_EQ(Taken[Taken.size() - 2], CounterBefore + 63);
    EXPECT_EQ(Taken[Taken.size() - 1], CounterBefore + 62);
    // No link is ever 0, so index 0 can mean empty.
    EXPECT_EQ(std::count(Taken.begin(), Taken.end(), 0u), 0);
    for (uint32 Link : Taken) {
      Pool.FreeLink(Link);
    }
  });
}

TEST(LockFreeLinkPoolTest, FreeingOneHundredThirtyLinksHandsOneBundleBack) {
  FLockFreeLinkPool& Pool = FLockFreeLinkPool::Get();
  std::vector<uint32> Links;
  RunOnFreshThread([&] {
    for (int32 Count = 0; Count < 130; ++Count) {
      Links.push_back(Pool.AllocateLink());
    }
  });
  // The links were taken on a thread that has since ended, so they are freed from a second fresh
  // thread whose cache starts empty.
  const uint64 HeadBefore = Pool.GetFreeBundles().GetHead();
  RunOnFreshThread([&] {
    for (int32 Count = 0; Count < 128; ++Count) {
      Pool.FreeLink(Links[Count]);
    }
    EXPECT_EQ(Pool.GetFreeBundles().GetHead(), HeadBefore) << "two bundles stay in the cache";
    Pool.FreeLink(Links[128]);
    Pool.FreeLink(Links[129]);
  });
  const uint64 HeadAfter = Pool.GetFreeBundles().GetHead();
  EXPECT_NE(HeadAfter, HeadBefore) << "one bundle handed back";
  // Masking keeps only the index part of the head, dropping the bits that make each head value
  // unique.
  EXPECT_EQ(HeadAfter & FLockFreeIndexStack::IndexMask, Links[63]) << "the first 64 freed";
}

TEST(LockFreeStackTest, ConcurrentPushAndPopLoseAndDuplicateNothing) {
  constexpr int32 NumThreads = 4;
  constexpr int32 ItemsPerThread = 500;
  constexpr int32 Rounds = 20000;
  TLockFreeStack<int32> Stack;
  std::vector<int32> Items(NumThreads * ItemsPerThread);
  for (int32 Index = 0; Index < static_cast<int32>(Items.size()); ++Index) {
    Items[Index] = Index;
  }
  std::vector<std::thread> Threads;
  for (int32 Thread = 0; Thread < NumThreads; ++Thread) {
    Threads.emplace_back([&, Thread] {
      for (int32 Item = 0; Item < ItemsPerThread; ++Item) {
        Stack.Push(&Items[Thread * ItemsPerThread + Item]);
      }
      // Items move between threads, and links between thread caches, on every round.
      for (int32 Round = 0; Round < Rounds; ++Round) {
        // A pop can come back empty while other threads hold every item they popped.
        if (int32* Item = Stack.Pop()) {
          Stack.Push(Item);
        }
      }
    });
  }
  for (std::thread& Thread : Threads) {
    Thread.join();
  }
  std::vector<int32> Seen(Items.size(), 0);
  while (int32* Item = Stack.Pop()) {
    ++Seen[*Item];
  }
  // All 2000 items must be counted exactly once: none lost and none duplicated.
  EXPECT_EQ(std::count(Seen.begin(), Seen.end(), 1), static_cast<long>(Items.size()));
}

TEST(WaitEventPoolTest, ReturnedEventComesBackCleared) {
  FWaitEventPool& Pool = FWaitEventPool::Get();
  IWaitEvent* First = Pool.GetPooledEvent(true);
  ASSERT_NE(First, nullptr);
  EXPECT_TRUE(First->HasManualReset());
  IWaitEvent* Wrapped = static_cast<FPooledEventProxy*>(First)->GetWrappedEvent();
  First->Signal();
  Pool.ReturnPooledEvent(First);

  IWaitEvent* Second = Pool.GetPooledEvent(true);
  EXPECT_EQ(static_cast<FPooledEventProxy*>(Second)->GetWrappedEvent(), Wrapped);
  // A wait of 0 returning false shows the signal was cleared when the event was returned.
  EXPECT_FALSE(Second->WaitFor(0)) << "handed out clear";
  IWaitEvent* Automatic = Pool.GetPooledEvent(false);
  // A request for an auto-reset event must not receive the manual-reset one just returned.
  EXPECT_NE(static_cast<FPooledEventProxy*>(Automatic)->GetWrappedEvent(), Wrapped);
  EXPECT_FALSE(Automatic->HasManualReset());
  Pool.ReturnPooledEvent(Second);
  Pool.ReturnPooledEvent(Automatic);
  Pool.ReturnPooledEvent(nullptr);
}
