// System settings the game asks the kernel for, and leaving the game.
#include <windows.h>

#include <cstring>

#include "runtime/memory/guest_bytes.h"
#include "runtime/binding/guest_import.h"
#include "runtime/memory/guest_memory.h"
#include "runtime/log/log.h"
#include "runtime/log/process_exit.h"
#include "runtime/startup_steps.h"

namespace {

// The host's time-zone bias in minutes: the base bias plus the standard or
// daylight bias in effect, or the base bias alone when the host can't tell.
int32_t TimeZoneBiasMinutes() {
  TIME_ZONE_INFORMATION tz{};
  switch (GetTimeZoneInformation(&tz)) {
    case TIME_ZONE_ID_STANDARD:
      return tz.Bias + tz.StandardBias;
    case TIME_ZONE_ID_DAYLIGHT:
      return tz.Bias + tz.DaylightBias;
    case TIME_ZONE_ID_UNKNOWN:
      return tz.Bias;
    default:
      return 0;
  }
}

struct XConfigRow {
  uint16_t category;
  uint16_t setting;
  uint32_t value;
};
constexpr XConfigRow kXConfigTable[] = {{3, 9, 1}, {3, 14, 103}};

uint32_t XConfigValue(uint16_t category, uint16_t setting) {
  if (category == 3 && setting == 1) return static_cast<uint32_t>(TimeZoneBiasMinutes());
  for (const XConfigRow& row : kXConfigTable) {
    if (row.category == category && row.setting == setting) return row.value;
  }
  return 0;
}

}  // namespace

GUEST_IMPORT(ExGetXConfigSetting) {
  const uint16_t category = static_cast<uint16_t>(ctx.r3), setting = static_cast<uint16_t>(ctx.r4);
  const uint32_t buffer = static_cast<uint32_t>(ctx.r5);
  const uint16_t size = static_cast<uint16_t>(ctx.r6);
  const uint32_t size_out = static_cast<uint32_t>(ctx.r7);
  if (buffer && size && GuestRangeValid(buffer, size)) {
    std::memset(GuestToHost(buffer), 0, size);
    const uint32_t value = XConfigValue(category, setting);
    if (size >= 4) StoreBE32(GuestToHost(buffer), value);
    else *GuestToHost(buffer) = static_cast<uint8_t>(value);
  }
  if (size_out && GuestRangeValid(size_out, 2)) StoreBE16(GuestToHost(size_out), size);
  ctx.r3 = 0;
}

GUEST_IMPORT(ExRegisterTitleTerminateNotification) {}

GUEST_IMPORT(HalReturnToFirmware) {
  Log("HalReturnToFirmware(%u): the game asked to exit", static_cast<uint32_t>(ctx.r3));
  PrintUnimplementedImports();
  EndProcess(0);
}
