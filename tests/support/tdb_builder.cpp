/*
 * Lays out table databases in guest memory: headers, field descriptors and row buffers are cut
 * from one region by a pointer that only moves forward, and numbers are stored big-endian.
 * Databases are listed in a directory, and tables hang from a database as a linked chain. A caller
 * adds a database, then tables, then fills rows; the field methods look up offset and width in the
 * descriptors in guest memory rather than in the shape that made them.
 */
#include "tests/support/tdb_builder.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "mods/tdb/tdb_layout.h"
#include "runtime/memory/guest_bytes.h"
#include "tests/standin_game/standin_layout.h"

namespace testkit {
namespace {
[[noreturn]] void Fail(const char* what, uint32_t value) {
  std::fprintf(stderr, "tdb builder: %s (%08X)\n", what, value);
  std::abort();
}
}  // namespace

// Bit by bit, the plainest reading of the row layout (the modifications'
// own reader is checked against it).
void PutRowBitsBitByBit(uint8_t* row, uint32_t offset, uint32_t width, uint32_t value) {
  // The value's highest bit goes first, and bit 0 of a row is the top bit of its first byte.
  // Offset 6, width 3, value 5 sets 0x02 and clears 0x01 in byte 0, then sets 0x80 in byte 1.
  // Neighbouring bits stay as they were, and value bits above the width are dropped.
  for (uint32_t i = 0; i < width; ++i) {
    const uint32_t k = offset + i;
    const uint8_t bit = static_cast<uint8_t>(0x80u >> (k % 8));
    if ((value >> (width - 1 - i)) & 1u) row[k / 8] |= bit;
    else row[k / 8] &= static_cast<uint8_t>(~bit);
  }
}
uint32_t GetRowBitsBitByBit(const uint8_t* row, uint32_t offset, uint32_t width) {
  uint32_t v = 0;
  for (uint32_t i = 0; i < width; ++i) {
    const uint32_t k = offset + i;
    v = (v << 1) | ((row[k / 8] >> (7 - k % 8)) & 1u);
  }
  return v;
}

TdbBuilder::TdbBuilder(uint8_t* base, uint32_t region, uint32_t size)
    : base_(base), next_(region), end_(region + size) {
  // Clears the count word and all the slots, so making a second builder on the same memory forgets
  // the first one's databases.
  std::memset(At(standin::kTdbDirectoryAddress), 0, 4 * (1 + standin::kTdbDirectoryMax));
}

uint32_t TdbBuilder::Allocate(uint32_t size) {
  // Blocks start on 16-byte boundaries: with next_ at 0x1004 the block starts at 0x1010.
  const uint32_t a = (next_ + 15u) & ~15u;
  if (size > end_ - a || a < next_) return 0;
  next_ = a + size;
  std::memset(At(a), 0, size);
  return a;
}

uint32_t TdbBuilder::AddDatabase(uint32_t name_tag) {
  const uint32_t db = Allocate(64);
  if (db == 0) Fail("region full", name_tag);
  StoreBE32(At(db + tdb::kDatabaseName), name_tag);
  uint8_t* dir = At(standin::kTdbDirectoryAddress);
  const uint32_t count = LoadBE32(dir);
  if (count >= standin::kTdbDirectoryMax) Fail("directory full", name_tag);
  // The count word comes first, so the first database goes at offset 4 and the second at 8. The
  // slot is written before the count is raised.
  StoreBE32(dir + 4 + 4 * count, db);
  StoreBE32(dir, count + 1);
  return db;
}

uint32_t TdbBuilder::AddTable(uint32_t database, const TdbTableShape& shape) {
  const uint32_t n = static_cast<uint32_t>(shape.fields.size());
  // The table header keeps the field count in a single byte.
  if (n > 255) Fail("too many fields", shape.tag);
  const uint32_t table = Allocate(tdb::kTableHeaderSize + n * tdb::kFieldSize);
  // The extra byte gives a table without rows a buffer address of its own; a block of size 0 would
  // share its address with the next one.
  const uint32_t rows = Allocate(shape.row_size * shape.allocated_rows + 1);
  if (table == 0 || rows == 0) Fail("region full", shape.tag);
  uint8_t* t = At(table);
  StoreBE32(t + tdb::kTableTag, shape.tag);
  StoreBE16(t + tdb::kTableMaxRows, shape.max_rows ? shape.max_rows : shape.allocated_rows);
  t[tdb::kTableFieldCount] = static_cast<uint8_t>(n);
  StoreBE32(t + tdb::kTableRowBuffer, rows);
  StoreBE32(t + tdb::kTableRowSize, shape.row_size);
  StoreBE16(t + tdb::kTableAllocatedRows, shape.allocated_rows);
  StoreBE16(t + tdb::kTableRowsInUse, shape.rows_in_use);
  for (uint32_t i = 0; i < n; ++i) {
    uint8_t* f = t + tdb::kTableFields + i * tdb::kFieldSize;
    StoreBE32(f + tdb::kFieldBitOffset, shape.fields[i].bit_offset);
    StoreBE32(f + tdb::kFieldTag, shape.fields[i].tag);
    StoreBE32(f + tdb::kFieldWidth, shape.fields[i].width);
  }
  // Appended at the end of the chain, so tables list in the order made.
  uint32_t link = database + tdb::kDatabaseFirstTable;
  while (LoadBE32(At(link)) != 0) link = LoadBE32(At(link)) + tdb::kTableNext;
  // The link is the address of the word that holds the pointer: the database's first-table word
  // when the chain is empty, otherwise the last table's next word. One store therefore serves both
  // cases.
  StoreBE32(At(link), table);
  return table;
}

// Changes the count alone; row contents stay, and the number is not compared with the allocated
// rows.
void TdbBuilder::SetRowsInUse(uint32_t table, uint16_t rows) {
  StoreBE16(At(table + tdb::kTableRowsInUse), rows);
}

uint32_t TdbBuilder::Row(uint32_t table, uint32_t row) const {
  // With a row size of 12, row 3 starts 36 bytes into the buffer. The row number is not checked
  // against the table.
  return LoadBE32(At(table + tdb::kTableRowBuffer)) + row * LoadBE32(At(table + tdb::kTableRowSize));
}

uint32_t TdbBuilder::FieldDescriptor(uint32_t table, uint32_t tag) const {
  const uint32_t n = At(table)[tdb::kTableFieldCount];
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t f = table + tdb::kTableFields + i * tdb::kFieldSize;
    if (LoadBE32(At(f + tdb::kFieldTag)) == tag) return f;
  }
  // A missing field ends the process, so callers use the returned address without a test.
  Fail("no such field", tag);
}

void TdbBuilder::SetField(uint32_t table, uint32_t row, uint32_t field_tag, uint32_t value) {
  const uint32_t f = FieldDescriptor(table, field_tag);
  PutRowBitsBitByBit(At(Row(table, row)), LoadBE32(At(f + tdb::kFieldBitOffset)),
          LoadBE32(At(f + tdb::kFieldWidth)), value);
}

uint32_t TdbBuilder::GetField(uint32_t table, uint32_t row, uint32_t field_tag) const {
  const uint32_t f = FieldDescriptor(table, field_tag);
  return GetRowBitsBitByBit(At(Row(table, row)), LoadBE32(At(f + tdb::kFieldBitOffset)),
                 LoadBE32(At(f + tdb::kFieldWidth)));
}

void TdbBuilder::SetText(uint32_t table, uint32_t row, uint32_t field_tag, const std::string& text) {
  const uint32_t f = FieldDescriptor(table, field_tag);
  const uint32_t offset = LoadBE32(At(f + tdb::kFieldBitOffset));
  const uint32_t bytes = LoadBE32(At(f + tdb::kFieldWidth)) / 8;
  if (offset % 8) Fail("text field not byte-aligned", field_tag);
  uint8_t* p = At(Row(table, row)) + offset / 8;
  // Clearing first keeps the tail of a longer old text from showing. A text that fills the field
  // has no terminator, and a longer one is cut.
  std::memset(p, 0, bytes);
  std::memcpy(p, text.data(), text.size() < bytes ? text.size() : bytes);
}

}  // namespace testkit
