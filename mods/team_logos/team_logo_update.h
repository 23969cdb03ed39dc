// UpdateTeamLogo: a team's logo choice becomes the logo picture it shows
// (a slot of the logo picture list, made or reused) and the logo switches of
// its uniform rows.
#pragma once
#include <cstdint>

#include "mods/addon_logos/logo_picture.h"
#include "mods/tdb/guest_string.h"
#include "runtime/binding/ppc_context.h"

namespace mods {

// Gives the team `team` of database `db` (0: the career's) the logo of
// `choice`: the picture number it shows in TeamLogoMap (removed for logo 0)
// and its helmet and shoulder logo switches in 'INUT'. The switches are set
// on a copy of ctx below its frame, after both logo locks are released.
void UpdateTeamLogo(PPCContext& ctx, uint32_t db, uint32_t team, const CustomLogoChoice& choice);

// Where new slots take their blocks (the runtime heap unless replaced; a
// zero answer means no memory). Answers the one it replaced.
tdb::GuestAllocator SetLogoBlockAllocator(tdb::GuestAllocator allocate);

}  // namespace mods
