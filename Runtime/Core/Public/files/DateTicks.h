// FDateTicks: a point in time as 100-nanosecond ticks since 00:00 on 1 January of year 1.
#pragma once

#include "CoreTypes.h"

struct FDateTicks {
  static constexpr int64 TicksPerSecond = 10'000'000;

  // 0 stands for an unknown time.
  int64 Ticks = 0;

  // Calendar fields of the proleptic Gregorian calendar, years 1 to 9999; fields out of range
  // give the unknown time. No time zone is applied.
  static FDateTicks FromCalendar(int32 Year, int32 Month, int32 Day, int32 Hour, int32 Minute,
                                 int32 Second);
  // The inverse of FromCalendar; sub-second ticks are dropped.
  void ToCalendar(int32& Year, int32& Month, int32& Day, int32& Hour, int32& Minute,
                  int32& Second) const;

  // The current time, UTC or in the local time zone, to the microsecond.
  static FDateTicks UtcNow();
  static FDateTicks LocalNow();

  bool IsKnown() const { return Ticks != 0; }
  friend bool operator==(FDateTicks A, FDateTicks B) { return A.Ticks == B.Ticks; }
};
