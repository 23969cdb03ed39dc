// The stand-in's table-database engine, playing the game's bodies 53 (a
// database by name), 57 (a table by tag) and 61 (the query routine) when a
// test switches it on. It walks databases laid out as the game keeps them,
// found through the directory at kTdbDirectoryAddress, takes its arguments
// where the game's routine does (r7..r10, then r1 + 0x54 + 8k) and runs the
// statement forms the modifications use. What it ran and every error (an
// unknown form, an argument address that is not committed, a missing table
// or field) are recorded for the test to read back.
#pragma once
#include <string>

#include "runtime/binding/ppc_context.h"
#include "tests/standin_game/standin_layout.h"

namespace standin {

void TdbDatabaseBody(PPCContext& ctx, uint8_t* base);
void TdbTableBody(PPCContext& ctx, uint8_t* base);
void TdbQueryBody(PPCContext& ctx, uint8_t* base);

// Gives game body n another behaviour (null: back to kBodyAnswer + n).
void SetBodyOverride(int n, PPCFunc* fn);
// Bodies 53, 57 and 61 become the engine's (or, off, plain bodies again).
void UseTdbEngine(bool on);

}  // namespace standin
