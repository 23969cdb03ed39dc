// The host's settings on the school pages: id, label and help text, in the
// order the custom school page shows them.
#pragma once
#include <array>
#include <cstdint>

namespace mods {

struct SettingsRow {
  uint32_t setting;
  const char* label;
  const char* help;
};

constexpr uint32_t kSettingsRowCount = 11;
extern const std::array<SettingsRow, kSettingsRowCount> SettingsRows;

// The row of a host setting id, or nullptr.
const SettingsRow* RowForSetting(uint32_t setting);

}  // namespace mods
