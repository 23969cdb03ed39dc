// What a school's database rows say about its look on the jersey and its
// logo: the Show Name word with the custom initial, and the logo choice
// packed into its uniform row. Both read through queries on copies of the
// caller's context, below its frame; no row (or no room for the query)
// reads as zeros.
#pragma once
#include <cstdint>

#include "mods/addon_logos/logo_picture.h"
#include "mods/school_page/setting_answers.h"
#include "runtime/binding/ppc_context.h"

namespace mods {

// The school's Show Name word and, when it is 3 (the custom initial), its
// four characters; otherwise the initial is empty.
uint32_t ReadCustomInitial(PPCContext& ctx, uint32_t school, char (&initial)[kInitialLength + 1]);
CustomLogoChoice ReadLogoChoice(PPCContext& ctx, uint32_t school);

}  // namespace mods
