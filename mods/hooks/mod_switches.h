// The environment switches of the modifications. A switch is on when its
// variable exists at all, even with an empty value. All but VOSK_TESTTEAM
// are read once, on first use, and kept for the life of the process.
#pragma once
#include <optional>
#include <string>

namespace mods {

enum class ModSwitch { kTdbLog, kSoundEvents, kWatchTags, kTeams, kNoAddons, kCount };

const char* ModSwitchName(ModSwitch s);
bool ModSwitchOn(ModSwitch s);
// VOSK_TESTTEAM, read again at every use; empty optional when unset.
std::optional<std::string> TestTeamSetting();
// Whether a variable exists (an empty value counts) and its value.
std::optional<std::string> EnvironmentValue(const char* name);

}  // namespace mods
