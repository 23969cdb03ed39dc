/*
 * Converts between file times, 100 ns units since 1601, and calendar fields. Both directions split
 * the time into whole days and a rest within the day. The days go through a pair of inverse date
 * functions counted from 1970, with kDays1601To1970 shifting between the two epochs. Input that
 * can't be represented is refused before the output is touched.
 */
#include "runtime/kernel/time/time_fields.h"

namespace {
constexpr uint64_t kTicksPerMs = 10000;
constexpr uint64_t kTicksPerDay = 86400ull * 1000 * kTicksPerMs;

bool IsLeap(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int64_t y, int m) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month must already be 1 to 12, as it indexes the table.
  return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

// Days since 1970-01-01 of a civil date, and back (H. Hinnant's algorithms).
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
  // Years are counted from March, which puts the leap day last. For 2000-02-29, y becomes 1999,
  // the day of the year 365, and the result 11016.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int64_t* y, int64_t* m, int64_t* d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  // The divisions take out the leap days before dividing by 365. On the last day of an era, 146096
  // - 100 + 4 - 1 = 145999 gives year 399; without the final term it would be 400.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  *d = doy - (153 * mp + 2) / 5 + 1;
  *m = mp < 10 ? mp + 3 : mp - 9;
  *y = yoe + era * 400 + (*m <= 2);
}

const int64_t kDays1601To1970 = -DaysFromCivil(1601, 1, 1);
}  // namespace

bool FileTimeToTimeFields(uint64_t file_time, TimeFields* out) {
  // Values of 2^63 and above count as negative times and have no fields.
  if (file_time >> 63) return false;
  const int64_t days = static_cast<int64_t>(file_time / kTicksPerDay);
  uint64_t rest = file_time % kTicksPerDay / kTicksPerMs;  // milliseconds of the day
  int64_t y, m, d;
  CivilFromDays(days - kDays1601To1970, &y, &m, &d);
  out->year = static_cast<uint16_t>(y);
  out->month = static_cast<uint16_t>(m);
  out->day = static_cast<uint16_t>(d);
  out->milliseconds = static_cast<uint16_t>(rest % 1000);
  rest /= 1000;
  out->second = static_cast<uint16_t>(rest % 60);
  rest /= 60;
  out->minute = static_cast<uint16_t>(rest % 60);
  out->hour = static_cast<uint16_t>(rest / 60);
  out->weekday = static_cast<uint16_t>((days + 1) % 7);  // 1601-01-01 was a Monday
  return true;
}

bool TimeFieldsToFileTime(const TimeFields& f, uint64_t* out) {
  // The month is tested before DaysInMonth uses it. Year 30827 is the last that ends below 2^63
  // units, so accepted dates also convert back.
  if (f.year < 1601 || f.year > 30827 || f.month < 1 || f.month > 12 || f.day < 1 ||
      f.day > DaysInMonth(f.year, f.month) || f.hour > 23 || f.minute > 59 || f.second > 59 ||
      f.milliseconds > 999) {
    return false;
  }
  const int64_t days = DaysFromCivil(f.year, f.month, f.day) + kDays1601To1970;
  const uint64_t ms =
      ((static_cast<uint64_t>(f.hour) * 60 + f.minute) * 60 + f.second) * 1000 + f.milliseconds;
  *out = static_cast<uint64_t>(days) * kTicksPerDay + ms * kTicksPerMs;
  return true;
}
