// RefreshWeekTeams: the week's dressing of the high-school career done
// again (colours, uniform, jersey text, logo picture of the week's school,
// and the player's team logo), whenever a change may not show yet.
#pragma once
#include <cstdint>

#include "runtime/binding/ppc_context.h"

namespace mods {

// Nothing outside a career. `reason` goes into the log line.
void RefreshWeekTeams(PPCContext& ctx, const char* reason);

}  // namespace mods
