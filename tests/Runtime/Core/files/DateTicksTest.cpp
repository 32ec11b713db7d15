/*
 * Converts calendar fields to ticks and back, checking exact tick values at fixed points and that
 * impossible fields give ticks of 0. The second row sets the scale: one day and one second after
 * the start of year 1 is 86401 seconds, 864010000000 ticks, so 10,000,000 ticks a second. Leap
 * rules show in 2000 (divisible by 400) having February 29 while 1900 and 2001 do not.
 */
#include "files/DateTicks.h"

#include <gtest/gtest.h>

TEST(DateTicksTest, CalendarFields) {
  struct FCase {
    int32 Year, Month, Day, Hour, Minute, Second;
    int64 Ticks;
  };
  const FCase Cases[] = {
      {1970, 1, 1, 0, 0, 0, 621355968000000000},
      {1, 1, 2, 0, 0, 1, 864010000000},
      {2000, 2, 29, 23, 59, 59, 630874655990000000},
      {9999, 12, 31, 23, 59, 59, 3155378975990000000},
      // Fields the calendar does not have give the unknown time.
      {2001, 2, 29, 0, 0, 0, 0},
      {1900, 2, 29, 0, 0, 0, 0},
      {0, 1, 1, 0, 0, 0, 0},
      {2020, 13, 1, 0, 0, 0, 0},
      {2020, 1, 1, 24, 0, 0, 0},
      {2020, 1, 1, 0, 0, 60, 0},
  };
  for (const FCase& C : Cases) {
    SCOPED_TRACE(testing::Message() << "row " << (&C - Cases));
    const FDateTicks Time =
        FDateTicks::FromCalendar(C.Year, C.Month, C.Day, C.Hour, C.Minute, C.Second);
    EXPECT_EQ(Time.Ticks, C.Ticks);
    // Only times IsKnown accepts are taken back through ToCalendar and compared with the original
    // fields.
    if (Time.IsKnown()) {
      int32 Fields[6] = {};
      Time.ToCalendar(Fields[0], Fields[1], Fields[2], Fields[3], Fields[4], Fields[5]);
      EXPECT_EQ(Fields[0], C.Year);
      EXPECT_EQ(Fields[1], C.Month);
      EXPECT_EQ(Fields[2], C.Day);
      EXPECT_EQ(Fields[3], C.Hour);
      EXPECT_EQ(Fields[4], C.Minute);
      EXPECT_EQ(Fields[5], C.Second);
    }
  }
  EXPECT_GT(FDateTicks::UtcNow().Ticks, FDateTicks::FromCalendar(2024, 1, 1, 0, 0, 0).Ticks);
}
