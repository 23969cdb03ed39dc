// The picture number of the stadium that the custom school record chooses:
// an addon stadium's own picture word, else the game's stadiums table
// 'DATS' (242 when it has no row for the id), the last answer kept.
#pragma once
#include <cstdint>

#include "runtime/binding/ppc_context.h"

namespace mods {

constexpr uint32_t kNoStadiumPicture = 242;

// The guest address of the record's chosen stadium id. The record's +72
// word k indexes the id words from +380; k of 4 or more reaches into the
// addon stadium ids (`ids`, `m` of them) when it lands on one of them, and
// otherwise falls back to +380. u32 arithmetic throughout, as the game's.
uint32_t StadiumIdWordOf(uint32_t record, uint32_t k, uint32_t ids, uint32_t m);

// The picture number for the custom school record (0: none, the last
// answer again); queries run on copies of ctx below its frame.
uint32_t StadiumPictureOf(PPCContext& ctx, uint32_t record);

}  // namespace mods
