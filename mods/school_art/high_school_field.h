// A high-school game's stadium field without the school's art: the field
// texture the game loaded for the stadium gets the texels of plainfield.xpr.
#pragma once
#include <cstdint>
#include <string>

#include "runtime/binding/ppc_context.h"

namespace mods {

constexpr uint32_t kFieldNameMax = 16;

// The stadium name at `address`: at most 16 bytes, up to a NUL.
std::string StadiumNameAt(uint32_t address);
// Names of the game's own high-school and practice fields keep their art.
bool KeepsItsField(const std::string& name);

// Looks up name + "FIELD_GRASS.xpr" through the caller's resource object
// `resources` and, when the plain field fits its texture, copies the plain
// field's texels over the texture's. Guest calls run on copies of ctx.
void ReplaceStadiumField(PPCContext& ctx, uint32_t name_address, uint32_t resources);

}  // namespace mods
