// The current time for FDateTicks from the system clock, which counts 100 ns ticks from 1601.
#include "Windows/WindowsHeaders.h"
#include "files/DateTicks.h"

namespace {

FDateTicks FromFileTime(const FILETIME& Time) {
  static const int64 FirstTick = FDateTicks::FromCalendar(1601, 1, 1, 0, 0, 0).Ticks;
  const int64 Ticks =
      static_cast<int64>((static_cast<uint64>(Time.dwHighDateTime) << 32) | Time.dwLowDateTime);
  // To the microsecond, as on every system.
  return FDateTicks{FirstTick + Ticks - Ticks % 10};
}

}  // namespace

FDateTicks FDateTicks::UtcNow() {
  FILETIME Now{};
  GetSystemTimePreciseAsFileTime(&Now);
  return FromFileTime(Now);
}

FDateTicks FDateTicks::LocalNow() {
  FILETIME Now{};
  GetSystemTimePreciseAsFileTime(&Now);
  FILETIME Local{};
  if (!FileTimeToLocalFileTime(&Now, &Local)) {
    return FDateTicks{};
  }
  return FromFileTime(Local);
}
