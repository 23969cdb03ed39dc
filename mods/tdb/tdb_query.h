// Running host-built queries through the game's own query routine. The
// query runs on a copy of the caller's context whose stack lies below the
// caller's frame; output words live between the copy's r1 and the caller's.
// Arguments: one word per argument byte of the text, in text order, the
// first four in r7..r10 and the k-th further one as a big-endian u32 at the
// copy's r1 + 0x54 + 8k.
#pragma once
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "runtime/binding/ppc_context.h"

namespace hooks {
void TdbQueryHook(PPCContext& ctx, uint8_t* base);
}

namespace tdb {

constexpr uint32_t kQueryReserve = 576;
constexpr uint32_t kResultWordOffset = 64;  // below the aligned frame
constexpr uint32_t kStackArgumentOffset = 0x54;

// One output word first (r7 = its address, s - 64 with s the caller's r1
// rounded down to 16, preset to `initial`) and up to two values after it
// (r8, r9; 0 for an absent one). Answers the output word: `initial` when
// the query selected no row. More than two values: nothing runs.
uint32_t RunTdbQuery(PPCContext& caller, uint32_t text, std::initializer_list<uint32_t> values,
                     uint32_t initial);

// Any number of argument words on a copy whose r1 is `reserve` bytes below
// the aligned frame (reserve >= 512 and large enough for the stack words).
// Answers r3 as the game's routine left it; words that would not fit the
// reserve run nothing (logged) and answer all ones.
uint64_t RunTdbQueryWords(PPCContext& caller, uint32_t text, const uint32_t* words, size_t count,
                          uint32_t reserve = kQueryReserve);
// The same with 64-bit argument words, for the float place (\x86) whose
// argument is a double's bit pattern: all 64 bits go into the register, or
// into the whole stack doubleword at the copy's r1 + 0x50 + 8k.
uint64_t RunTdbQueryWideWords(PPCContext& caller, uint32_t text, const uint64_t* words, size_t count,
                              uint32_t reserve = kQueryReserve);

}  // namespace tdb
