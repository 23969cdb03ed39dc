// Builds the game's table databases in guest memory for tests: databases,
// tables (tag, row counts, row size, fields at given bit offsets and
// widths, a row buffer) and rows written field by field, in the layout of
// mods/tdb/tdb_layout.h. Every database made is entered in the directory
// that the stand-in game's table-database engine reads
// (standin::kTdbDirectoryAddress). Memory comes from a committed guest
// region handed to the builder; it also builds inside the stand-in library,
// so it uses nothing but that memory.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace testkit {

struct TdbFieldShape {
  uint32_t tag;  // 'DIGT' as a word: tdb::Tag("DIGT")
  uint32_t bit_offset;
  uint32_t width;
};

struct TdbTableShape {
  uint32_t tag;
  uint32_t row_size;          // bytes
  uint16_t allocated_rows;    // rows the buffer holds
  uint16_t rows_in_use = 0;
  uint16_t max_rows = 0;      // 0: allocated_rows
  std::vector<TdbFieldShape> fields;
};

// A field of a row read or written bit by bit, the plainest reading of the
// row layout (the stand-in's engine uses it too; the modifications' own
// reader is checked against it).
uint32_t GetRowBitsBitByBit(const uint8_t* row, uint32_t offset, uint32_t width);
void PutRowBitsBitByBit(uint8_t* row, uint32_t offset, uint32_t width, uint32_t value);

class TdbBuilder {
 public:
  // base: host address of guest 0; [region, region + size) must be committed.
  // The directory at standin::kTdbDirectoryAddress (also committed) starts empty.
  TdbBuilder(uint8_t* base, uint32_t region, uint32_t size);

  uint32_t AddDatabase(uint32_t name_tag);
  // Appends a table to the database's chain; its row buffer is zeroed.
  uint32_t AddTable(uint32_t database, const TdbTableShape& shape);
  void SetRowsInUse(uint32_t table, uint16_t rows);
  void SetField(uint32_t table, uint32_t row, uint32_t field_tag, uint32_t value);
  uint32_t GetField(uint32_t table, uint32_t row, uint32_t field_tag) const;
  // A string field (width a multiple of 8, byte-aligned offset), NUL-padded.
  void SetText(uint32_t table, uint32_t row, uint32_t field_tag, const std::string& text);
  // Guest address of row `row`.
  uint32_t Row(uint32_t table, uint32_t row) const;
  // A zeroed block of the builder's region (0 when it is full).
  uint32_t Allocate(uint32_t size);

 private:
  uint8_t* At(uint32_t guest) const { return base_ + guest; }
  uint32_t FieldDescriptor(uint32_t table, uint32_t tag) const;
  uint8_t* base_;
  uint32_t next_, end_;
};

}  // namespace testkit
