// The school and team that the game's week set-up passed last on this
// thread (-1 until it passes them): RefreshWeekTeams reads the ids set
// during its own call of the set-up.
#pragma once
#include <cstdint>

namespace mods {

int32_t WeekSchool();
int32_t WeekTeam();
void SetWeekIds(int32_t school, int32_t team);

}  // namespace mods
