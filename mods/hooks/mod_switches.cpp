/*
 * Reads environment variables through Win32 and keeps five of them as on/off switches. The first
 * ModSwitchOn fills the whole table through EnvironmentValue; TestTeamSetting bypasses the table
 * and so sees later changes.
 */
#include "mods/hooks/mod_switches.h"

#include <windows.h>

#include <array>

namespace mods {
namespace {
// Indexed by ModSwitch, so the order must match the enum.
constexpr std::array<const char*, static_cast<size_t>(ModSwitch::kCount)> kNames = {
    "VOSK_TDBLOG", "VOSK_SOUNDEVENTS", "VOSK_WATCHTAGS", "VOSK_TEAMS", "VOSK_NOADDONS"};

struct Switches {
  std::array<bool, kNames.size()> on{};
  Switches() {
    for (size_t i = 0; i < kNames.size(); ++i) on[i] = EnvironmentValue(kNames[i]).has_value();
  }
};
}  // namespace

std::optional<std::string> EnvironmentValue(const char* name) {
  std::string value(256, '\0');
  for (;;) {
    // A successful read of an empty value also returns 0 and may leave an old error standing,
    // which would then pass for "unset".
    SetLastError(ERROR_SUCCESS);
    const DWORD n = GetEnvironmentVariableA(name, value.data(), static_cast<DWORD>(value.size()));
    if (n == 0) {
      // 0 is both "unset" and "set to the empty text"; the error tells which.
      if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
      return std::string();
    }
    // On success n leaves out the terminator, so n equal to the size can't be a complete read.
    if (n < value.size()) {
      value.resize(n);
      return value;
    }
    value.resize(n);  // n is the size needed, terminator included
  }
}

const char* ModSwitchName(ModSwitch s) { return kNames[static_cast<size_t>(s)]; }

bool ModSwitchOn(ModSwitch s) {
  static const Switches switches;
  return switches.on[static_cast<size_t>(s)];
}

std::optional<std::string> TestTeamSetting() { return EnvironmentValue("VOSK_TESTTEAM"); }

}  // namespace mods
