/*
 * Serialises a database plan to the bytes of a table database file: a header, a directory of table
 * tags and offsets, then the tables, each with its header, column descriptors and rows. Claimed
 * counts and a cut length in the plan let tests make files whose headers disagree with their
 * contents.
 */
#include "tests/support/tdb_file_writer.h"

#include <cstring>

namespace testkit {

const char kTestDatabaseKey[9] = "\x5d\xb0\xa7\xe3\xc1\xf2\x96\x84";

namespace {

void PutBE(std::string& out, uint64_t at, uint64_t value, unsigned width) {
  // Growing on demand lets a caller append by writing at the current size.
  if (out.size() < at + width) out.resize(at + width, '\0');
  for (unsigned i = 0; i < width; ++i) out[at + i] = char((value >> (8 * (width - 1 - i))) & 0xFF);
}

void PutBits(std::string& row, uint64_t offset, uint32_t width, uint64_t value) {
  for (uint32_t i = 0; i < width; ++i) {
    const uint64_t b = offset + i;
    // Bits are only ever set, so the row must start zeroed. The test against 64 keeps the shift in
    // range for wider columns, whose leading bits stay zero.
    const bool bit = width - 1 - i < 64 && ((value >> (width - 1 - i)) & 1);
    uint8_t& byte = reinterpret_cast<uint8_t&>(row[b / 8]);
    if (bit) byte |= uint8_t(0x80 >> (b % 8));
  }
}

std::string Table(const TdbFileTable& t) {
  std::string out(40, '\0');
  PutBE(out, 8, t.row_size, 4);
  // 0xFFFF stands for the real row count.
  PutBE(out, 22, t.claimed_rows == 0xFFFF ? t.rows.size() : t.claimed_rows, 2);
  out[28] = char(t.columns.size());
  for (const TdbFileColumn& c : t.columns) {
    std::string d(16, '\0');
    PutBE(d, 0, c.type, 4);
    PutBE(d, 4, c.bit_offset, 4);
    d.replace(8, 4, (c.name + std::string(4, '\0')).substr(0, 4));
    PutBE(d, 12, c.bit_width, 4);
    out += d;
  }
  for (const std::vector<TdbFileCell>& cells : t.rows) {
    std::string row(t.row_size, '\0');
    for (size_t k = 0; k < t.columns.size() && k < cells.size(); ++k) {
      const TdbFileColumn& c = t.columns[k];
      // Types 0 and 1 are copied as bytes, cut to the column's width; other types take the cell's
      // number.
      if (c.type <= 1) {
        const size_t at = c.bit_offset / 8, n = c.bit_width / 8;
        for (size_t i = 0; i < n && i < cells[k].text.size(); ++i) row[at + i] = cells[k].text[i];
      } else {
        PutBits(row, c.bit_offset, c.bit_width, cells[k].bits);
      }
    }
    out += row;
  }
  return out;
}

}  // namespace

// Gives a float's bit pattern as a cell value: 1.0 becomes 0x3F800000.
uint64_t SingleBits(float value) {
  uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

std::string TdbFile(const TdbFilePlan& plan) {
  std::string out(16, '\0');
  out.replace(0, 4, "DB13");
  const size_t n = plan.tables.size();
  PutBE(out, 16, plan.claimed_tables == 0xFFFFFFFF ? n : plan.claimed_tables, 4);
  PutBE(out, 20, 0, 4);
  std::string tables;
  for (size_t i = 0; i < n; ++i) {
    out += (plan.tables[i].tag + std::string(4, '\0')).substr(0, 4);
    // Offsets count from the end of the directory: the first table is at 0, and after one with 3
    // columns and 15 rows of 12 bytes the next is at 40 + 48 + 180 = 268.
    PutBE(out, out.size(), tables.size(), 4);
    tables += Table(plan.tables[i]);
  }
  out += tables;
  if (plan.cut_to) out.resize(plan.cut_to);
  return out;
}

}  // namespace testkit
