/*
 * Turns tags into guest addresses, and a row number into a range of bits inside a row.
 * FindDatabase and FindTable run the game's own code on a context copy, while TableChain and
 * FindField read guest memory directly. ReadField and WriteField leave their checks to Place,
 * which starts with FindField.
 */
#include "mods/tdb/tdb_lookup.h"

#include <algorithm>

#include "mods/hooks/context_copy.h"
#include "mods/hooks/guest_peek.h"
#include "mods/tdb/row_bits.h"
#include "mods/tdb/tdb_layout.h"
#include "runtime/binding/call_original.h"
#include "runtime/memory/guest_bytes.h"
#include "runtime/memory/guest_memory.h"

namespace tdb {
namespace {
constexpr uint32_t kLookupReserve = 512;

struct FieldPlace {
  uint32_t bit_offset, width, row_address;
};

// Use `place` only after a true answer: the last checks come after it has been filled in, so a
// refusal can leave it written.
bool Place(uint32_t table, uint32_t field_tag, uint32_t row, FieldPlace* place) {
  const uint32_t field = FindField(table, field_tag);
  if (field == 0) return false;
  uint8_t header[kTableHeaderSize];
  if (!mods::PeekGuestBytes(table, header, sizeof(header))) return false;
  if (row >= LoadBE16(header + kTableRowsInUse)) return false;
  const uint32_t row_size = LoadBE32(header + kTableRowSize);
  place->bit_offset = mods::PeekGuestWord(field + kFieldBitOffset);
  // Values travel as uint32_t, so a descriptor with a larger width is cut to 32 bits.
  place->width = std::min<uint32_t>(mods::PeekGuestWord(field + kFieldWidth), 32);
  place->row_address = LoadBE32(header + kTableRowBuffer) + row * row_size;
  // The sum is 64-bit so that a huge offset cannot wrap round and pass. A field at bit 30 of width
  // 11 ends at 41, which fits the 48 bits of a 6-byte row.
  const uint64_t end_bit = uint64_t{place->bit_offset} + place->width;
  if (end_bit > uint64_t{row_size} * 8) return false;
  return GuestRangeCommitted(place->row_address, row_size);
}
}  // namespace

uint32_t FindDatabase(PPCContext& ctx, uint32_t name_tag) {
  alignas(64) PPCContext copy;
  mods::CopyContextBelow(ctx, kLookupReserve, copy);
  copy.r3 = name_tag;
  CallOriginal<53>(copy, GuestBase());
  return static_cast<uint32_t>(copy.r3);
}

uint32_t FindTable(PPCContext& ctx, uint32_t database_tag, uint32_t table_tag) {
  alignas(64) PPCContext copy;
  mods::CopyContextBelow(ctx, kLookupReserve, copy);
  copy.r3 = database_tag;
  copy.r4 = table_tag;
  copy.r5 = 0;
  copy.r6 = database_tag;
  CallOriginal<57>(copy, GuestBase());
  return static_cast<uint32_t>(copy.r3);
}

std::vector<uint32_t> TableChain(uint32_t database, size_t limit) {
  std::vector<uint32_t> tables;
  if (database == 0) return tables;
  for (uint32_t t = mods::PeekGuestWord(database + kDatabaseFirstTable);
       t != 0 && tables.size() < limit; t = mods::PeekGuestWord(t + kTableNext)) {
    // This check comes before the table is added, so each address in the answer had a committed
    // header.
    if (!GuestRangeCommitted(t, kTableHeaderSize)) break;
    if (std::find(tables.begin(), tables.end(), t) != tables.end()) break;
    tables.push_back(t);
  }
  return tables;
}

uint32_t FindTableInChain(uint32_t database, uint32_t tag) {
  for (uint32_t t : TableChain(database, 0xFFFF))
    if (mods::PeekGuestWord(t + kTableTag) == tag) return t;
  return 0;
}

uint32_t FindField(uint32_t table, uint32_t tag) {
  if (table == 0 || !GuestRangeCommitted(table, kTableHeaderSize)) return 0;
  const uint32_t count = LoadBE8(GuestToHost(table + kTableFieldCount));
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t field = table + kTableFields + i * kFieldSize;
    // A descriptor out of reach ends the search with 0, even if a later one would match.
    if (!GuestRangeCommitted(field, kFieldSize)) return 0;
    if (LoadBE32(GuestToHost(field + kFieldTag)) == tag) return field;
  }
  return 0;
}

bool ReadField(uint32_t table, uint32_t field_tag, uint32_t row, uint32_t* value) {
  FieldPlace place;
  // `*value` keeps its old content on failure.
  if (!Place(table, field_tag, row, &place)) return false;
  *value = ReadRowBits(GuestToHost(place.row_address), place.bit_offset, place.width);
  return true;
}

bool WriteField(uint32_t table, uint32_t field_tag, uint32_t row, uint32_t value) {
  FieldPlace place;
  if (!Place(table, field_tag, row, &place)) return false;
  WriteRowBits(GuestToHost(place.row_address), place.bit_offset, place.width, value);
  return true;
}

}  // namespace tdb
