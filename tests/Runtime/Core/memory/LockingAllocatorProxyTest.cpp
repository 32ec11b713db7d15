// The locking proxy, over an allocator that says it is not thread-safe and notices when two
// threads are inside it at once.
#include "memory/LockingAllocatorProxy.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "memory/ScalableAllocator.h"

namespace {

class FUnsafeAllocator : public IMemoryAllocator {
 public:
  void* Allocate(uint64 Size, uint32 Alignment) override {
    Enter();
    void* Ptr = std::malloc(Size);
    Leave();
    return Ptr;
  }
  void* Reallocate(void* Ptr, uint64 Size, uint32 Alignment) override {
    Enter();
    void* Result = std::realloc(Ptr, Size);
    Leave();
    return Result;
  }
  void Release(void* Ptr) override {
    Enter();
    std::free(Ptr);
    Leave();
  }
  uint64 FitAllocationSize(uint64 Size, uint32 Alignment) override { return Size * 2; }
  const TCHAR* GetAllocatorName() const override { return u"Unsafe"; }

  std::atomic<int> Overlaps{0};
  std::atomic<int> Calls{0};

 private:
  // Stays inside long enough that two unguarded threads would meet.
  void Enter() {
    if (bInside.exchange(true)) {
      ++Overlaps;
    }
    ++Calls;
    std::this_thread::yield();
  }
  void Leave() { bInside.store(false); }
  std::atomic<bool> bInside{false};
};

}  // namespace

TEST(LockingAllocatorProxyTest, InstalledOnlyForAnAllocatorThatIsNotThreadSafe) {
  FScalableAllocator Safe;
  EXPECT_EQ(MakeAllocatorThreadSafe(&Safe), &Safe);

  FUnsafeAllocator Unsafe;
  IMemoryAllocator* Proxy = MakeAllocatorThreadSafe(&Unsafe);
  ASSERT_NE(Proxy, &Unsafe);
  EXPECT_TRUE(Proxy->IsThreadSafe());
  EXPECT_EQ(std::u16string(Proxy->GetAllocatorName()), u"Unsafe");
  // The proxy answers for itself rather than asking the wrapped allocator.
  EXPECT_EQ(Proxy->FitAllocationSize(100, 0), 100u);
  Proxy->Release(Proxy->TryAllocate(16, 0));
  EXPECT_EQ(Unsafe.Calls.load(), 2);
  // It came from the C heap.
  Proxy->~IMemoryAllocator();
  std::free(Proxy);
}

TEST(LockingAllocatorProxyTest, ThreadsTakeTurnsInsideTheWrappedAllocator) {
  FUnsafeAllocator Unsafe;
  FLockingAllocatorProxy Proxy(&Unsafe);
  std::vector<std::thread> Threads;
  for (int Thread = 0; Thread < 4; ++Thread) {
    Threads.emplace_back([&Proxy] {
      for (int Round = 0; Round < 500; ++Round) {
        void* Ptr = Proxy.Allocate(32, 0);
        Ptr = Proxy.TryReallocate(Ptr, 64, 0);
        Proxy.Release(Ptr);
      }
    });
  }
  for (std::thread& Thread : Threads) {
    Thread.join();
  }
  EXPECT_EQ(Unsafe.Calls.load(), 4 * 500 * 3);
  EXPECT_EQ(Unsafe.Overlaps.load(), 0);
}
