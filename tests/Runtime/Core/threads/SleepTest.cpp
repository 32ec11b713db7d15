/*
 * Checks that SleepMillisecondsFor truncates seconds to whole milliseconds. Negative and NaN input
 * both give 0, and a huge value stops at 0xFFFFFFFE.
 */
#include "threads/Sleep.h"

#include <gtest/gtest.h>

#include <limits>

TEST(SleepTest, SecondsBecomeTruncatedMilliseconds) {
  struct FCase {
    float Seconds;
    uint32 Milliseconds;
  };
  const FCase Cases[] = {
      {0.01f, 10},
      {0.0f, 0},
      {0.0009f, 0},
      {0.0004f, 0},
      {1.5f, 1500},
      {0.0019f, 1},
      {-0.5f, 0},
      {std::numeric_limits<float>::quiet_NaN(), 0},
      {1.0e12f, 0xFFFFFFFEu},
  };
  for (const FCase& C : Cases) {
    SCOPED_TRACE(testing::Message() << "row " << (&C - Cases));
    EXPECT_EQ(SleepMillisecondsFor(C.Seconds), C.Milliseconds);
  }
}
