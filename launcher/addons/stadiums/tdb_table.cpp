/*
 * Reads the first "DATS" table out of a database's bytes into columns and rows. ReadStadiumsTable
 * finds the tag in the list, works out where the table starts, reads the column descriptions and
 * then decodes each row with them. Decode and Bits index the row without checks of their own, so
 * the column check in the row loop has to come first. Cell is how other code reads the result.
 */
#include "launcher/addons/stadiums/tdb_table.h"

#include <cstring>

#include "launcher/addons/archive/addons_error.h"
#include "launcher/addons/archive/byte_routines.h"

namespace addons {
namespace {

constexpr uint64_t kListAt = 24;
constexpr uint64_t kTableHead = 40;
constexpr uint64_t kColumnSize = 16;

[[noreturn]] void Damaged() { Fail("it is damaged"); }

// Four bytes at `at` as text cut at the first zero byte.
std::string Name(std::string_view data, uint64_t at) {
  // The first test keeps the subtraction in the second from wrapping below zero.
  if (at > data.size() || data.size() - at < 4) Damaged();
  const std::string_view four = data.substr(size_t(at), 4);
  return std::string(four.substr(0, four.find('\0')));
}

// `width` bits (at most 64) from bit `offset` of the row, first bit most
// significant.
uint64_t Bits(std::string_view row, uint64_t offset, uint32_t width) {
  // Shifts the bits in one by one. For the byte 1011 0000, offset 1 and width 3 pick 0, 1, 1 and
  // give 3.
  uint64_t value = 0;
  for (uint64_t b = offset; b < offset + width; ++b) {
    const uint8_t byte = uint8_t(row[size_t(b / 8)]);
    value = (value << 1) | ((byte >> (7 - b % 8)) & 1);
  }
  return value;
}

TdbValue Decode(std::string_view row, const TdbColumn& column) {
  TdbValue value;
  if (column.type <= 1) {
    // Text is taken in whole bytes: bit offset 16 and width 24 give bytes 2 to 4, since 40 / 8 - 2
    // is 3.
    const std::string_view bytes = row.substr(
        size_t(column.bit_offset / 8),
        size_t((uint64_t(column.bit_offset) + column.bit_width) / 8 - column.bit_offset / 8));
    value.text = std::string(bytes.substr(0, bytes.find('\0')));
    return value;
  }
  const uint64_t bits = Bits(row, column.bit_offset, column.bit_width);
  if (column.type == 4) {
    // Copying the bit pattern keeps the stored real exactly; a plain conversion would turn the
    // pattern into a number.
    const uint32_t pattern = uint32_t(bits);
    float single = 0;
    std::memcpy(&single, &pattern, sizeof single);
    value.real = single;
  } else if (column.type == 2 && column.bit_width >= 1 && column.bit_width <= 63 &&
             (bits >> (column.bit_width - 1)) & 1) {
    // With width 4, the bits 1111 are 15, and 15 - 16 gives -1. Width 64 takes the other branch,
    // because a shift by 64 is undefined and the cast alone gives the sign.
    value.integer = int64_t(bits - (uint64_t(1) << column.bit_width));  // two's complement
  } else {
    value.integer = int64_t(bits);
  }
  return value;
}

}  // namespace

const TdbValue& Cell(const TdbRow& row, const std::string& name) {
  // Static, so the reference returned for a lacking name stays valid after the call.
  static const TdbValue empty;
  const auto found = row.find(name);
  return found == row.end() ? empty : found->second;
}

TdbTable ReadStadiumsTable(std::string_view data) {
  const uint64_t n = ReadBigEndian(data, 16);
  // A tag that runs past the data never matches, and none after it can.
  uint64_t i = 0;
  for (; i < n; ++i) {
    const uint64_t at = kListAt + 8 * i;
    if (at + 4 > data.size()) {
      i = n;
      break;
    }
    if (data.compare(size_t(at), 4, "DATS") == 0) break;
  }
  if (i >= n) Fail("the stadiums' table is missing");

  // With n = 2 and the tag in entry 1, the offset is read at 36 and counted from 40.
  const uint64_t t = kListAt + 8 * n + ReadBigEndian(data, kListAt + 8 * i + 4);
  const uint64_t row_size = ReadBigEndian(data, t + 8);
  // Covers the single-byte reads below, the last of which is at t + 28.
  if (data.size() < t + 29) Damaged();
  const uint64_t rows = uint8_t(data[size_t(t + 22)]) << 8 | uint8_t(data[size_t(t + 23)]);
  const uint64_t count = uint8_t(data[size_t(t + 28)]);

  TdbTable table;
  for (uint64_t k = 0; k < count; ++k) {
    const uint64_t at = t + kTableHead + kColumnSize * k;
    TdbColumn column;
    column.type = ReadBigEndian(data, at);
    column.bit_offset = ReadBigEndian(data, at + 4);
    column.name = Name(data, at + 8);
    column.bit_width = ReadBigEndian(data, at + 12);
    table.columns.push_back(std::move(column));
  }
  const uint64_t first_row = t + kTableHead + kColumnSize * count;
  for (uint64_t j = 0; j < rows; ++j) {
    const uint64_t start = first_row + j * row_size;
    if (start + row_size > data.size()) Damaged();
    const std::string_view row = data.substr(size_t(start), size_t(row_size));
    TdbRow cells;
    for (const TdbColumn& column : table.columns) {
      // Widened to 64 bits so that the sum can't wrap. The check runs per row, so a table without
      // rows never reaches it.
      if (uint64_t(column.bit_offset) + column.bit_width > row_size * 8 ||
          (column.type >= 2 && column.bit_width > 64)) {
        Fail("the stadiums' table is damaged");
      }
      // Of two columns with one name, the later one's value stays.
      cells[column.name] = Decode(row, column);
    }
    table.rows.push_back(std::move(cells));
  }
  return table;
}

}  // namespace addons
