// The fields of a team's uniform rows in the table 'INUT' that the logo and
// helmet choices change, through host-built queries in the database the
// game names (0: the first that has the table). Tags are passed as the value
// of their four letters, the first in the top byte.
#pragma once
#include <array>
#include <cstdint>

#include "runtime/binding/ppc_context.h"

namespace mods {

// The helmet fields a helmet style copies from another uniform style.
extern const std::array<uint32_t, 8> HelmetFieldTags;  // BOHC FOHC COHC CNOH ACPC CCPC TOHC EOHC
// The helmet logo switches.
extern const std::array<uint32_t, 4> HelmetLogoTags;   // OLOH TLOH OLTH TLTH
// The stored names of the shoulder logo switches; each stands for three
// fields made by replacing its first letter with B, A and C.
extern const std::array<uint32_t, 4> ShoulderLogoTags;  // ALOJ ALTJ ALRJ ALFJ

// A field of uniform style `style` (its 'DIFU'), 0 without a row; on a copy
// whose r1 lies 576 bytes below the caller's frame.
uint32_t ReadUniformStyleField(PPCContext& ctx, uint32_t db, uint32_t field, uint32_t style);
// Sets a field of the team's uniform row of school `school` ('OCUT').
void WriteSchoolUniformField(PPCContext& ctx, uint32_t db, uint32_t field, uint32_t value, uint32_t team,
                             uint32_t school);
// Sets a field of every uniform row of the team; on a copy whose r1 lies
// 512 bytes below the caller's frame.
void WriteTeamUniformField(PPCContext& ctx, uint32_t db, uint32_t field, uint32_t value, uint32_t team);

}  // namespace mods
