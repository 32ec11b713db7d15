// The current time for FDateTicks from the system clock.
#include <time.h>

#include "files/DateTicks.h"

namespace {

FDateTicks FromClock(bool bLocal) {
  timespec Now{};
  clock_gettime(CLOCK_REALTIME, &Now);
  tm Fields{};
  if ((bLocal ? localtime_r(&Now.tv_sec, &Fields) : gmtime_r(&Now.tv_sec, &Fields)) == nullptr) {
    // A failed calendar conversion gives a default FDateTicks.
    return FDateTicks{};
  }
  // A leap second of 60 is counted as 59.
  FDateTicks Result = FDateTicks::FromCalendar(Fields.tm_year + 1900, Fields.tm_mon + 1,
                                               Fields.tm_mday, Fields.tm_hour, Fields.tm_min,
                                               Fields.tm_sec > 59 ? 59 : Fields.tm_sec);
  if (Result.IsKnown()) {
    // The nanoseconds, cut to whole microseconds, are added in units of 100 ns: 123456789 ns adds
    // 1234560 ticks.
    Result.Ticks += Now.tv_nsec / 1000 * 10;
  }
  return Result;
}

}  // namespace

FDateTicks FDateTicks::UtcNow() {
  return FromClock(false);
}

FDateTicks FDateTicks::LocalNow() {
  return FromClock(true);
}
