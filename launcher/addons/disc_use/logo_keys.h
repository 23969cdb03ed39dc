// The entry keys of the Dravik KRL 09 disc's two logo libraries, set when
// the launcher is built (GV_ADDONS_KRL_LOGOS_KEY and
// GV_ADDONS_CREATE_TEAM_LOGOS_KEY).
#pragma once
#include <string>

namespace addons {

// 8 bytes each, in the order the archive table stores them.
const std::string& KrlTeamLogosKey();
const std::string& CreateTeamLogosKey();

}  // namespace addons
