/*
 * Lays out an archive as a list of positioned pieces (header, table, one payload per entry) and
 * then writes them to memory or to a file. Pieces does all the layout and applies the requested
 * damage, so BgfaArchive and WriteBgfaFile differ only in how they place the pieces and fill the
 * gaps. Damage changes recorded values or the final size, while the pieces keep the positions of
 * the undamaged plan.
 */
#include "tests/support/bgfa_writer.h"

#include <zlib.h>

#include <algorithm>
#include <fstream>
#include <stdexcept>

namespace testkit {
namespace {

struct Piece {
  uint64_t at = 0;
  std::string bytes;
};

// Appends `value` least significant byte first. Bytes past the eighth are zero, since shifting a
// 64-bit value by 64 or more is undefined; width 0 appends nothing, and a narrow width drops the
// high bytes.
void Put(std::string& out, uint64_t value, unsigned width) {
  for (unsigned i = 0; i < width; ++i) out.push_back(char(i < 8 ? (value >> (8 * i)) & 0xFF : 0));
}

// Overwrites bytes that must already exist in `out`; `width` may be at most 8.
void Set(std::string& out, size_t at, uint64_t value, unsigned width) {
  for (unsigned i = 0; i < width; ++i) out[at + i] = char((value >> (8 * i)) & 0xFF);
}

// Rounds up to a multiple of 2^shift: 65 with shift 4 gives (65 + 15) / 16 * 16 = 80.
uint64_t Align(uint64_t v, uint8_t shift) {
  const uint64_t unit = uint64_t(1) << shift;
  return (v + unit - 1) / unit * unit;
}

std::vector<Piece> Pieces(const BgfaPlan& plan, BgfaLayout* layout) {
  std::vector<std::string> stored;
  for (const BgfaEntry& e : plan.entries) stored.push_back(e.zlib ? ZlibStream(e.payload) : e.payload);

  uint64_t records = 0;
  for (const BgfaEntry& e : plan.entries) records += e.repeat;
  // One flag byte, the tag index, the 8-byte key, offset, stored size, extra size and name. The
  // default widths give 1 + 1 + 8 + 4 + 4 + 4 + 32 = 54, so one entry and one tag make a 58-byte
  // table and the first payload lands at 64 + 58 = 122. This sum must match what the record loop
  // below appends.
  const uint64_t record = 1 + plan.tag_index_width + 8 + plan.offset_width + plan.stored_width +
                          plan.extra_width + plan.name_length;
  const uint64_t table_length = 4 * plan.tags.size() + records * record + plan.table_slack;

  std::vector<uint64_t> offsets;
  uint64_t t = plan.table_offset + table_length;
  uint64_t size = t;
  for (size_t i = 0; i < plan.entries.size(); ++i) {
    uint64_t at;
    // A chosen offset does not advance `t`, so later entries are laid out as if this one took no
    // room and may overlap it. It still counts towards the archive size.
    if (plan.entries[i].offset) {
      at = *plan.entries[i].offset;
    } else {
      at = Align(t, plan.shift);
      t = at + stored[i].size();
    }
    offsets.push_back(at);
    size = std::max(size, at + stored[i].size());
  }

  std::string table;
  for (const std::string& tag : plan.tags) {
    std::string four = tag;
    four.resize(4, '\0');
    table += four;
  }
  for (size_t i = 0; i < plan.entries.size(); ++i) {
    const BgfaEntry& e = plan.entries[i];
    uint64_t tag_index = e.tag_index;
    if (i == 0 && plan.damage == BgfaDamage::kTagIndex) tag_index = plan.tags.size();
    uint64_t stored_size = e.stored_size.value_or(stored[i].size());
    // Offset plus stored size then comes to `size` + 1, one byte past the end.
    if (i == 0 && plan.damage == BgfaDamage::kPayloadPastEnd) stored_size = size - offsets[i] + 1;
    const uint64_t extra = e.extra_size.value_or(e.zlib ? e.payload.size() - stored[i].size() : 0);
    std::string key = e.key.empty() ? BgfaKey(e.name) : e.key;
    key.resize(8, '\0');
    std::string name = e.name.substr(0, plan.name_length);
    name.resize(plan.name_length, '\0');
    std::string one;
    one.push_back(char(e.flags | (e.zlib ? 1 : 0)));
    Put(one, tag_index, plan.tag_index_width);
    one += key;
    // The offset is recorded in units of 2^shift, so 80 with shift 4 is written as 5. Low bits of
    // a chosen offset that is not a multiple would be lost.
    Put(one, offsets[i] >> plan.shift, plan.offset_width);
    Put(one, stored_size, plan.stored_width);
    Put(one, extra, plan.extra_width);
    one += name;
    for (uint32_t r = 0; r < e.repeat; ++r) table += one;
  }
  table.append(size_t(plan.table_slack), '\0');

  std::string header(64, '\0');
  header.replace(0, 8, plan.damage == BgfaDamage::kMagic ? "BGFA1.06" : "BGFA1.05");
  Set(header, 8, records + 1, 4);
  Set(header, 12, plan.damage == BgfaDamage::kEntryCount ? 2000001 : records, 4);
  Set(header, 16, plan.table_offset, 8);
  Set(header, 24, plan.damage == BgfaDamage::kTablePastEnd ? size - plan.table_offset + 1 : table_length, 8);
  header[32] = char(plan.sorted);
  header[33] = char(plan.damage == BgfaDamage::kTagIndexWidth ? 5 : plan.tag_index_width);
  header[34] = char(plan.damage == BgfaDamage::kKeyWidth ? 9 : 8);
  header[35] = char(plan.damage == BgfaDamage::kOffsetWidth ? 9 : plan.offset_width);
  header[36] = char(plan.damage == BgfaDamage::kStoredWidth ? 9 : plan.stored_width);
  header[37] = char(plan.damage == BgfaDamage::kExtraWidth ? 9 : plan.extra_width);
  header[38] = char(plan.damage == BgfaDamage::kShift ? 21 : plan.shift);
  header[39] = char(plan.byte39);
  Set(header, 40, plan.damage == BgfaDamage::kTagCount ? 1001 : plan.tags.size(), 4);
  Set(header, 44, plan.damage == BgfaDamage::kNameLength ? 257 : plan.name_length, 4);
  for (size_t i = 0; i < 16; ++i) header[48 + i] = char(plan.reserved[i]);

  std::vector<Piece> pieces;
  pieces.push_back({0, header});
  pieces.push_back({plan.table_offset, table});
  for (size_t i = 0; i < plan.entries.size(); ++i) pieces.push_back({offsets[i], stored[i]});
  // The cut comes after the header and table are built, so they still describe the whole archive.
  if (plan.damage == BgfaDamage::kCutShort) size = plan.cut_to;
  if (layout) *layout = {table_length, offsets, size};
  return pieces;
}

}  // namespace

std::string BgfaKey(std::string_view name) {
  uint64_t h = 14695981039346656037ull;
  for (unsigned char c : name) {
    // Only ASCII letters are folded, so "ab" and "AB" share a key while other bytes are hashed as
    // they are.
    h ^= uint64_t(c >= 'a' && c <= 'z' ? c - 32 : c);
    h *= 1099511628211ull;
  }
  std::string key;
  Put(key, h, 8);
  return key;
}

std::string ZlibStream(const std::string& bytes, int level) {
  // `n` goes in as the worst-case capacity and comes back as the real length, to which the buffer
  // is then cut.
  uLongf n = compressBound(uLong(bytes.size()));
  std::string out(n, '\0');
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &n, reinterpret_cast<const Bytef*>(bytes.data()),
                uLong(bytes.size()), level) != Z_OK) {
    throw std::runtime_error("zlib compress2 failed");
  }
  out.resize(n);
  return out;
}

std::string BgfaArchive(const BgfaPlan& plan, BgfaLayout* layout) {
  BgfaLayout where;
  const std::vector<Piece> pieces = Pieces(plan, &where);
  std::string out(size_t(where.size), '\0');
  for (const Piece& p : pieces) {
    // A piece that starts at or past a cut is skipped; otherwise `where.size - p.at` would wrap to
    // a huge count.
    if (p.at >= where.size) continue;
    const size_t n = size_t(std::min<uint64_t>(p.bytes.size(), where.size - p.at));
    out.replace(size_t(p.at), n, p.bytes, 0, n);
  }
  if (layout) *layout = where;
  return out;
}

void WriteBgfaFile(const std::filesystem::path& file, const BgfaPlan& plan, BgfaLayout* layout) {
  BgfaLayout where;
  const std::vector<Piece> pieces = Pieces(plan, &where);
  {
    // The inner scope closes the stream, flushing its buffer, before resize_file sets the final
    // length.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    for (const Piece& p : pieces) {
      if (p.at >= where.size) continue;
      out.seekp(std::streamoff(p.at));
      out.write(p.bytes.data(), std::streamsize(std::min<uint64_t>(p.bytes.size(), where.size - p.at)));
    }
    if (!out) throw std::runtime_error("can't write the archive file");
  }
  std::filesystem::resize_file(file, where.size);
  if (layout) *layout = where;
}

}  // namespace testkit
