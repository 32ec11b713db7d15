// Calendar arithmetic for FDateTicks: the proleptic Gregorian calendar, no time zones.
#include "files/DateTicks.h"

namespace {

constexpr int64 SecondsPerDay = 86400;

// Days since 1 January 1970 (negative before), valid for every year of the calendar.
int64 DaysFromCivil(int64 Year, int64 Month, int64 Day) {
  // Counts years from March, so the leap day falls at the end of the year, and January and
  // February belong to the previous year.
  Year -= Month <= 2 ? 1 : 0;
  // Floors toward negative infinity, so that years before 0 land in the right 400-year era of
  // 146097 days.
  const int64 Era = (Year >= 0 ? Year : Year - 399) / 400;
  const int64 YearOfEra = Year - Era * 400;
  // Finds the day within the March-based year. For January, Month + 9 = 10 and (153 * 10 + 2) / 5
  // = 306, so 1 January is day 306 and 1 March is day 0.
  const int64 DayOfYear = (153 * (Month + (Month > 2 ? -3 : 9)) + 2) / 5 + Day - 1;
  const int64 DayOfEra = YearOfEra * 365 + YearOfEra / 4 - YearOfEra / 100 + DayOfYear;
  // The constant shifts the count so that 1 January 1970 is day 0.
  return Era * 146097 + DayOfEra - 719468;
}

void CivilFromDays(int64 Days, int64& Year, int64& Month, int64& Day) {
  // Reverses DaysFromCivil step by step, using the same floor division for negative day counts.
  Days += 719468;
  const int64 Era = (Days >= 0 ? Days : Days - 146096) / 146097;
  const int64 DayOfEra = Days - Era * 146097;
  const int64 YearOfEra = (DayOfEra - DayOfEra / 1460 + DayOfEra / 36524 - DayOfEra / 146096) / 365;
  const int64 DayOfYear = DayOfEra - (365 * YearOfEra + YearOfEra / 4 - YearOfEra / 100);
  const int64 MonthIndex = (5 * DayOfYear + 2) / 153;
  Day = DayOfYear - (153 * MonthIndex + 2) / 5 + 1;
  Month = MonthIndex < 10 ? MonthIndex + 3 : MonthIndex - 9;
  Year = YearOfEra + Era * 400 + (Month <= 2 ? 1 : 0);
}

bool IsLeapYear(int32 Year) {
  return (Year % 4 == 0 && Year % 100 != 0) || Year % 400 == 0;
}

int32 DaysInMonth(int32 Year, int32 Month) {
  static constexpr int32 Days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // February has 28 days in 1900, which is divisible by 100 but not by 400, and 29 days in 2000.
  return Month == 2 && IsLeapYear(Year) ? 29 : Days[Month - 1];
}

// Ticks count from 1 January of year 1, so that date is tick 0.
const int64 FirstDay = DaysFromCivil(1, 1, 1);

}  // namespace

FDateTicks FDateTicks::FromCalendar(int32 Year, int32 Month, int32 Day, int32 Hour, int32 Minute,
                                    int32 Second) {
  // Out-of-range fields, such as 29 February 1900, give a default-constructed value rather than a
  // clamped date.
  if (Year < 1 || Year > 9999 || Month < 1 || Month > 12 || Day < 1 ||
      Day > DaysInMonth(Year, Month) || Hour < 0 || Hour > 23 || Minute < 0 || Minute > 59 ||
      Second < 0 || Second > 59) {
    return FDateTicks{};
  }
  const int64 Days = DaysFromCivil(Year, Month, Day) - FirstDay;
  const int64 Seconds = Days * SecondsPerDay + Hour * 3600 + Minute * 60 + Second;
  return FDateTicks{Seconds * TicksPerSecond};
}

void FDateTicks::ToCalendar(int32& Year, int32& Month, int32& Day, int32& Hour, int32& Minute,
                            int32& Second) const {
  // Truncating division splits whole seconds into days and seconds within the day, and drops
  // sub-second ticks.
  const int64 Seconds = Ticks / TicksPerSecond;
  const int64 Days = Seconds / SecondsPerDay;
  const int64 InDay = Seconds % SecondsPerDay;
  int64 CivilYear = 0;
  int64 CivilMonth = 0;
  int64 CivilDay = 0;
  CivilFromDays(Days + FirstDay, CivilYear, CivilMonth, CivilDay);
  Year = static_cast<int32>(CivilYear);
  Month = static_cast<int32>(CivilMonth);
  Day = static_cast<int32>(CivilDay);
  Hour = static_cast<int32>(InDay / 3600);
  Minute = static_cast<int32>(InDay / 60 % 60);
  Second = static_cast<int32>(InDay % 60);
}
