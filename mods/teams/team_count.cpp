/*
 * Works out the number of teams from VOSK_TEAMS once and keeps it for the process. A missing value
 * gives the game's own count; others are held between that and kMostTeams.
 */
#include <cctype>
#include <cstdint>

#include "mods/hooks/mod_switches.h"
#include "mods/teams/team_tables.h"

namespace mods {

int32_t ParseTeamCount(const std::optional<std::string>& value) {
  if (!value) return kGameTeams;
  const std::string& text = *value;
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int64_t n = 0;
  // Stopping once n reaches kMostTeams keeps a long row of digits from overflowing. Text without
  // digits leaves 0, which becomes kGameTeams.
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) && n < kMostTeams; ++i) {
    n = n * 10 + (text[i] - '0');
  }
  if (negative) n = -n;
  if (n < kGameTeams + 1) return kGameTeams;
  return n >= kMostTeams ? kMostTeams : static_cast<int32_t>(n);
}

int32_t TeamCount() {
  static const int32_t count = ParseTeamCount(EnvironmentValue("VOSK_TEAMS"));
  return count;
}

}  // namespace mods
