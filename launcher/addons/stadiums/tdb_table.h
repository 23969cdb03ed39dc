// The stadiums' table (tag "DATS") of a VOSK 13 game database, as stored
// (all numbers big-endian):
//   16 u32 table count n; 24 + 8i the tag of table i; 28 + 8i its offset,
//   counted from the end of the list (24 + 8n).
// A table at T: T + 8 u32 row size, T + 22 u16 row count, T + 28 u8 column
// count c, T + 40 + 16k column k (u32 type, u32 bit offset, 4-byte name,
// u32 bit width), then the rows. Rows are bit-packed from the most
// significant bit of each byte. Column types: 0 and 1 text, 2 signed, 3
// unsigned, 4 single-precision real; higher types read as unsigned.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace addons {

struct TdbColumn {
  std::string name;  // up to four characters
  uint32_t type = 0;
  uint32_t bit_offset = 0;
  uint32_t bit_width = 0;
};

// One decoded cell: text columns fill `text`, real columns `real`, every
// other column `integer`.
struct TdbValue {
  std::string text;
  int64_t integer = 0;
  double real = 0;
};

// Cells by column name; a name the row lacks reads as an empty value.
using TdbRow = std::map<std::string, TdbValue>;

struct TdbTable {
  std::vector<TdbColumn> columns;  // in the table's order
  std::vector<TdbRow> rows;
};

// The first "DATS" table of the database's bytes. Fails "the stadiums' table
// is missing", "it is damaged" (the table or a name past the data), "the
// stadiums' table is damaged" (a column past its row, or a number wider
// than 64 bits) and with ReadBigEndian's message for a number past the data.
TdbTable ReadStadiumsTable(std::string_view database);

// The cell of `name`, or an empty value.
const TdbValue& Cell(const TdbRow& row, const std::string& name);

}  // namespace addons
