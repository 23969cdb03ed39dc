// The bodies of the game-fault fixes, written once for both games: each host
// program's tables register them as hooks with its own numbers (GameFixParams)
// and its own thunks to the game's bodies (`own_body`, a CallOriginal<N>).
#pragma once
#include <cstdint>

#include "runtime/binding/ppc_context.h"
#include "services/game_fixes/game_fix_params.h"
#include "services/game_fixes/key_compare_rows.h"

namespace fixes {

// r3 = a shared resource. Runs the game's body; when the state word (+20)
// became 7, remembers the state it had (2 kept as 1) in the record map.
void SharedResourceState(PPCContext& ctx, uint8_t* base, PPCFunc* own_body);
// r3 = manager, r4 = type id. After the game's body added the entry whose
// index it answers, a resource remembered by the map gets its state back.
void SharedResourceReAdd(PPCContext& ctx, uint8_t* base, const GameFixParams& game, PPCFunc* own_body);
// r3 = manager, r4 = type id, r5 = entry index. A resource without a part to
// bind is left out instead of handed to the game's body.
void SharedResourceBind(PPCContext& ctx, uint8_t* base, const GameFixParams& game, PPCFunc* own_body);

// Replacements of the game's key comparisons; r3 := -1, 0 or 1.
// Two rows, primary then secondary: KeyCompareRows (key_compare_rows.h).
void KeyCompareShifted(PPCContext& ctx, const GameFixParams& game);  // two rows, the shifted field
void KeyCompareSearch(PPCContext& ctx, const GameFixParams& game);   // a search key and a row's key field
// Replacement of the key-table request: r5 count, r7 size, r8 buffer, r9 overlapped.
void KeyTableInit(PPCContext& ctx);

// r3 = asset reader, r4 = entry number, r5 = the 8-byte answer.
void AssetEntrySize(PPCContext& ctx, uint8_t* base, const GameFixParams& game, PPCFunc* own_body);
// r3 = memory manager, r4 = size. Logs the first 40 failed non-zero requests.
void AllocFailureLog(PPCContext& ctx, uint8_t* base, PPCFunc* own_body);

// The record map's entry of a resource (for tests and reports).
bool FindSharedResourceRecord(uint32_t resource, uint32_t& state);

}  // namespace fixes
