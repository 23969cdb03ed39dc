// The entry through which the create-table hook grows the league's team
// tables when VOSK_TEAMS is set (filled in by the team-table code; until
// then nothing grows).
#pragma once
#include <cstdint>

#include "runtime/binding/ppc_context.h"

namespace tdb {

// copy: a context copy to run game code on; database: where the table was
// made; table_tag: its tag; league: the LEAG database.
using TeamTableGrowth = void (*)(PPCContext& copy, uint32_t database, uint32_t table_tag,
                                 uint32_t league);
void SetTeamTableGrowth(TeamTableGrowth growth);
TeamTableGrowth CurrentTeamTableGrowth();

}  // namespace tdb
