/*
 * Keeps one school and team pair for each thread, unset until SetWeekIds stores both.
 */
#include "mods/week_teams/week_ids.h"

namespace mods {

namespace {
thread_local int32_t t_school = -1, t_team = -1;
}

int32_t WeekSchool() { return t_school; }
int32_t WeekTeam() { return t_team; }

void SetWeekIds(int32_t school, int32_t team) {
  t_school = school;
  t_team = team;
}

}  // namespace mods
