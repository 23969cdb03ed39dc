// The game's objects with a function table (their first word) and the
// reference records its resource lookups return ({u32 object, u8 flag}: a
// non-zero flag means the receiver holds a reference it must drop).
#pragma once
#include <cstdint>

#include "runtime/binding/ppc_context.h"

namespace mods {

constexpr uint32_t kTakeReferenceEntry = 0, kDropReferenceEntry = 1;

// The guest address of entry `entry` of the object's function table (0 when
// the table can't be read).
uint32_t ObjectFunction(uint32_t object, uint32_t entry);
// Calls an entry with r3 = the object; nothing (0) when the entry is 0.
uint64_t CallObject(PPCContext& ctx, uint32_t object, uint32_t entry);
// Drops the reference a record holds: entry 1 of its object when its object
// and its flag are both non-zero.
void DropRecordReference(PPCContext& ctx, uint32_t record);

}  // namespace mods
