// Finding databases, tables and fields, and reading and writing a field of
// a row in place. Tables belong to the game: look them up again after any
// later load instead of keeping their addresses.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "runtime/binding/ppc_context.h"

namespace tdb {

// The game's lookup of a database by name (its own body, on a copy of ctx):
// the TdbDatabase address, 0 when none is loaded.
uint32_t FindDatabase(PPCContext& ctx, uint32_t name_tag);
// The game's table lookup (its own body, leaving no trace line): the
// TdbTable address, 0 when there is none.
uint32_t FindTable(PPCContext& ctx, uint32_t database_tag, uint32_t table_tag);

// The database's tables from its first-table word along the next-table
// words: stops at a 0 link, at memory that can't be read, at a link back to
// a table already seen, or after `limit` tables.
std::vector<uint32_t> TableChain(uint32_t database, size_t limit);
// The same walk, answering the first table whose tag word is `tag` (0: none).
uint32_t FindTableInChain(uint32_t database, uint32_t tag);

// The first field descriptor of the table whose tag word is `tag`, 0 when
// none matches.
uint32_t FindField(uint32_t table, uint32_t tag);

// A field of row `row` (below the rows in use). False when the table has no
// such field or row, or its row buffer can't be reached.
bool ReadField(uint32_t table, uint32_t field_tag, uint32_t row, uint32_t* value);
bool WriteField(uint32_t table, uint32_t field_tag, uint32_t row, uint32_t value);

}  // namespace tdb
