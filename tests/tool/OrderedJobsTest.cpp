#include "OrderedJobsInternal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "PrintMessage.h"

// Later jobs finish first, yet each job's two lines come out together and in index order, and
// only the jobs that succeeded are counted.
TEST(OrderedJobsTest, PrintsInIndexOrderWhateverFinishesFirst) {
  struct FCase {
    const char* Name;
    int32 Count;
    int32 Workers;
  };
  const FCase Cases[] = {
      {"no jobs", 0, 4},
      {"one job", 1, 4},
      {"one worker", 10, 1},
      {"four workers", 60, 4},
      {"more workers than jobs", 7, MostJobs},
  };
  for (const FCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    std::string Expected;
    for (int32 Index = 0; Index < C.Count; ++Index) {
      Expected += "start " + std::to_string(Index) + "\nend " + std::to_string(Index) + "\n";
    }
    testing::internal::CaptureStdout();
    const int32 Succeeded = RunOrderedJobs(C.Count, C.Workers, [&](int32 Index) {
      PrintMessage("start %d\n", Index);
      std::this_thread::sleep_for(std::chrono::microseconds(300 * ((C.Count - Index) % 8)));
      PrintMessage("end %d\n", Index);
      return Index % 3 != 0;
    });
    EXPECT_EQ(testing::internal::GetCapturedStdout(), Expected);
    EXPECT_EQ(Succeeded, C.Count - (C.Count + 2) / 3);
  }
}

// While the first job is held, the others run ahead by at most twice the workers: the messages
// that wait for it stay bounded however many files follow.
TEST(OrderedJobsTest, RunsAheadOfAHeldJobOnlySoFar) {
  constexpr int32 Workers = 3;
  std::atomic<int32> Started{0};
  int32 StartedWhileHeld = 0;
  testing::internal::CaptureStdout();
  const int32 Succeeded = RunOrderedJobs(100, Workers, [&](int32 Index) {
    Started.fetch_add(1);
    if (Index == 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      StartedWhileHeld = Started.load();
    }
    PrintMessage("%d\n", Index);
    return true;
  });
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(Succeeded, 100);
  EXPECT_LE(StartedWhileHeld, 2 * Workers);
  EXPECT_GT(StartedWhileHeld, 1) << "the other workers went on meanwhile";
}
