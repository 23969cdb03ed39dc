// The guest's time imports: the time-base frequency, the system time and the
// calendar conversions.
#include "runtime/binding/guest_arg.h"
#include "runtime/memory/guest_bytes.h"
#include "runtime/binding/guest_import.h"
#include "runtime/memory/guest_memory.h"
#include "runtime/kernel/time/guest_time.h"
#include "runtime/kernel/time/time_fields.h"

GUEST_IMPORT(KeQueryPerformanceFrequency) { ctx.r3 = kGuestTimeBaseFrequency; }

GUEST_IMPORT(KeQuerySystemTime) {
  StoreBE64(GuestToHost(GuestArg32(ctx.r3)), HostFileTime());
}

// TIME_FIELDS: eight big-endian u16 Year, Month, Day, Hour, Minute, Second,
// Milliseconds, Weekday.
GUEST_IMPORT(RtlTimeToTimeFields) {
  // Both guest structures are big-endian, so each value goes through a Load or Store helper
  // instead of a plain copy.
  const uint64_t time = LoadBE64(GuestToHost(GuestArg32(ctx.r3)));
  TimeFields f{};
  // When the conversion fails the guest still gets a full structure, all eight values zero. r3
  // isn't set here, so zeros are the only sign of failure.
  if (!FileTimeToTimeFields(time, &f)) f = TimeFields{};
  const uint16_t values[8] = {f.year,   f.month,  f.day,          f.hour,
                              f.minute, f.second, f.milliseconds, f.weekday};
  uint8_t* out = GuestToHost(GuestArg32(ctx.r4));
  for (int i = 0; i < 8; ++i) StoreBE16(out + 2 * i, values[i]);
}

GUEST_IMPORT(RtlTimeFieldsToTime) {
  const uint8_t* in = GuestToHost(GuestArg32(ctx.r3));
  // The Weekday at offset 14 isn't read; it stays 0, which is harmless because the conversion
  // ignores it.
  TimeFields f{};
  f.year = LoadBE16(in + 0);
  f.month = LoadBE16(in + 2);
  f.day = LoadBE16(in + 4);
  f.hour = LoadBE16(in + 6);
  f.minute = LoadBE16(in + 8);
  f.second = LoadBE16(in + 10);
  f.milliseconds = LoadBE16(in + 12);
  uint64_t time = 0;
  // On failure the guest's output time is left untouched and only r3 = 0 reports it.
  if (!TimeFieldsToFileTime(f, &time)) {
    ctx.r3 = 0;
    return;
  }
  StoreBE64(GuestToHost(GuestArg32(ctx.r4)), time);
  ctx.r3 = 1;
}
