// Writes VOSK 13 game databases for tests, as stored in qkl_boot.AST (all
// numbers big-endian): a 16-byte head, the table count at 16, the list of
// tags and offsets from 24, then each table (40-byte head with the row size
// at 8, the u16 row count at 22 and the u8 column count at 28; 16-byte
// column descriptors; bit-packed rows, most significant bit first).
// Columns may have any type, bit offset and width; switches damage it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace testkit {

// The key the tests' synthetic disc gives the database entry in qkl_boot.AST,
// the build's default of GV_ADDONS_DATABASE_KEY (stored byte order).
extern const char kTestDatabaseKey[9];

struct TdbFileColumn {
  std::string name;  // 4 bytes (shorter names are padded with zeros)
  uint32_t type = 3;
  uint32_t bit_offset = 0;
  uint32_t bit_width = 0;
};

// One cell: text columns take `text` (bytes from the column's first byte,
// zero-padded), every other column the low bits of `bits`.
struct TdbFileCell {
  std::string text;
  uint64_t bits = 0;
};

struct TdbFileTable {
  std::string tag = "DATS";
  uint32_t row_size = 0;  // bytes
  std::vector<TdbFileColumn> columns;
  std::vector<std::vector<TdbFileCell>> rows;  // one cell per column
  uint16_t claimed_rows = 0xFFFF;  // 0xFFFF: rows.size()
};

struct TdbFilePlan {
  std::vector<TdbFileTable> tables;
  uint32_t claimed_tables = 0xFFFFFFFF;  // 0xFFFFFFFF: tables.size()
  uint64_t cut_to = 0;                   // 0: whole
};

std::string TdbFile(const TdbFilePlan& plan);

// The float's bit pattern, for real cells.
uint64_t SingleBits(float value);

}  // namespace testkit
