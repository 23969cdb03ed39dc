// Calendar conversion of FILETIME values (100 ns units since 1601-01-01 UTC)
// in the proleptic Gregorian calendar, UTC.
#pragma once
#include <cstdint>

struct TimeFields {
  uint16_t year;
  uint16_t month;  // 1..12
  uint16_t day;    // 1..31
  uint16_t hour;
  uint16_t minute;
  uint16_t second;
  uint16_t milliseconds;
  uint16_t weekday;  // 0 = Sunday
};

// False for a time that has no calendar form (the top bit set).
bool FileTimeToTimeFields(uint64_t file_time, TimeFields* out);
// Weekday is ignored. False for an invalid date or time (month 13, day 31 of
// a 30-day month, hour 24, a year before 1601 or after 30827 ...).
bool TimeFieldsToFileTime(const TimeFields& fields, uint64_t* out);
