// The global allocator's creation, watched from a program in which nothing has allocated through
// the memory front yet. Each test runs in a child process of its own so that it starts fresh.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "memory/CrashTimeAllocator.h"
#include "memory/Memory.h"
#include "memory/MemoryAllocator.h"
#include "memory/MemoryInternal.h"

namespace {

// Death-test children report a failed check on standard error, which the parent compares.
void Check(bool bHolds, const char* What) {
  if (!bHolds) {
    std::fprintf(stderr, "failed: %s\n", What);
    std::fflush(stderr);
    std::_Exit(1);
  }
}

void CheckNothingCreated() {
  Check(FitAllocationSize(100, 0) == 100, "FitAllocationSize(100, 0) is 100");
  Check(FitAllocationSize(24, 64) == 24, "FitAllocationSize(24, 64) is 24");
  Release(nullptr);
  Check(GlobalAllocator.load() == nullptr, "GlobalAllocator stays null");
  Check(GetProcessCrashTimeAllocator() == nullptr, "no crash-time allocator");
  Check(CountGlobalAllocatorCreations() == 0, "no creation");
  std::_Exit(0);
}

void CheckRacingFirstAllocations() {
  std::atomic<int> Ready{0};
  std::atomic<bool> bGo{false};
  IMemoryAllocator* Seen[2] = {};
  void* Blocks[2] = {};
  auto Body = [&](int Index) {
    ++Ready;
    while (!bGo.load()) {
    }
    Blocks[Index] = Allocate(64, 0);
    Seen[Index] = GlobalAllocator.load();
  };
  std::thread First(Body, 0);
  std::thread Second(Body, 1);
  while (Ready.load() != 2) {
  }
  bGo.store(true);
  First.join();
  Second.join();

  Check(CountGlobalAllocatorCreations() == 1, "exactly one creation");
  Check(Seen[0] != nullptr && Seen[0] == Seen[1], "both threads use the same allocator");
  Check(Blocks[0] != nullptr && Blocks[1] != nullptr && Blocks[0] != Blocks[1], "two blocks");
  Check(GetProcessCrashTimeAllocator() != nullptr, "one crash-time allocator");
  Release(Blocks[0]);
  Release(Blocks[1]);
  std::_Exit(0);
}

}  // namespace

TEST(MemoryFirstUseTest, FitAllocationSizeBeforeCreationCreatesNothing) {
  EXPECT_EXIT(CheckNothingCreated(), testing::ExitedWithCode(0), testing::Eq(std::string()));
}

TEST(MemoryFirstUseTest, RacingFirstAllocationsCreateOneAllocator) {
  // The threads meet inside the creation only some of the time: race a few fresh processes.
  for (int Round = 0; Round < 10; ++Round) {
    SCOPED_TRACE(testing::Message() << "round " << Round);
    EXPECT_EXIT(CheckRacingFirstAllocations(), testing::ExitedWithCode(0),
                testing::Eq(std::string()));
  }
}
