/*
 * Checks ParallelFor in three ways. Each index in [0, Count) runs exactly once. Passing true as
 * the third argument keeps every call on the calling thread, in index order. The default form lets
 * at least two calls overlap on different threads.
 */
#include "threads/ParallelFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

TEST(ParallelForTest, RunsEveryIndexExactlyOnce) {
  for (int32 Count : {0, 1, 2, 3, 1000}) {
    SCOPED_TRACE(testing::Message() << "count " << Count);
    // The trailing () zero-initialises every counter, so an index that runs twice or never shows
    // up as 2 or 0.
    std::unique_ptr<std::atomic<int32>[]> Runs(new std::atomic<int32>[Count + 1]());
    ParallelFor(Count, [&](int32 Index) { ++Runs[Index]; });
    for (int32 Index = 0; Index < Count; ++Index) {
      ASSERT_EQ(Runs[Index], 1) << "index " << Index;
    }
  }
}

TEST(ParallelForTest, StayingOnTheCallingThreadRunsInOrder) {
  std::vector<int32> Order;
  const std::thread::id Caller = std::this_thread::get_id();
  bool bAllOnCaller = true;
  ParallelFor(
      50,
      [&](int32 Index) {
        Order.push_back(Index);
        bAllOnCaller = bAllOnCaller && std::this_thread::get_id() == Caller;
      },
      true);
  ASSERT_EQ(Order.size(), 50u);
  for (int32 Index = 0; Index < 50; ++Index) {
    EXPECT_EQ(Order[Index], Index);
  }
  EXPECT_TRUE(bAllOnCaller);
}

TEST(ParallelForTest, SpreadsOverMoreThanOneThread) {
  std::atomic<int32> Inside{0};
  std::atomic<int32> MostInside{0};
  ParallelFor(64, [&](int32) {
    const int32 Now = ++Inside;
    int32 Seen = MostInside;
    // Raises MostInside to Now unless a higher count is already recorded; a failed exchange
    // reloads Seen, so the loop ends once MostInside is at least Now.
    while (Now > Seen && !MostInside.compare_exchange_weak(Seen, Now)) {
    }
    // Long enough for another thread to enter while this one is inside.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    --Inside;
  });
  EXPECT_GE(MostInside, 2);
}
