// An addon stadium chosen for a school goes into the career's stadium table
// 'DATS' when it isn't there yet: its row is inserted (room is made by
// deleting the row of an addon stadium that no school uses) and every field
// of its row is written.
#pragma once
#include <cstdint>

#include "runtime/binding/ppc_context.h"

namespace mods {

// The picture row every career has; without it no stadium is added.
constexpr uint32_t kBaseStadiumPicture = 242;

// For the record of the school being saved (its stadium choice at +72);
// nothing unless the choice is an addon stadium.
void AddChosenStadiumToCareer(PPCContext& ctx, uint32_t record);

}  // namespace mods
