// The list of logos the custom school page offers, in display order: "None",
// the game's own team logos by their database names, the 2007 logos, and the
// 2009 logos that logos09.bin holds. Each entry is a u64: the logo number in
// the low 32 bits, the guest address of its name (a NUL-terminated text in
// the runtime heap, never freed) in the high 32 bits.
#pragma once
#include <cstdint>
#include <vector>

#include "runtime/binding/ppc_context.h"

namespace mods {

constexpr uint32_t kTeamsAsked = 200;
constexpr uint32_t kTeamLeftOut = 119;  // logo 120 is never offered

// Builds the catalogue on the first call, asking the game's database for the
// team names on a copy of `ctx`; later calls leave it as it is. Logs "game
// mods: %zu logos" with the entries besides "None".
void BuildLogoCatalogue(PPCContext& ctx);
// The catalogue as built so far (empty before the first build).
const std::vector<uint64_t>& LogoCatalogue();

}  // namespace mods
