/*
 * Turns a list of entries into the bytes of an archive. Entries are made from memory, from a
 * source or from another archive's records, and carry either a payload or a range to read later.
 * LayOutArchive settles tags, widths, order and offsets, then has WriteTable encode the records;
 * BuildArchive appends the payloads at those offsets. The layout changes the entries in place, so
 * the list must keep its order and sizes until the payloads are written.
 */
#include "launcher/addons/archive/archive_builder.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "launcher/addons/archive/addons_error.h"

namespace addons {
namespace {

bool Fits(uint64_t value, uint8_t width) { return FitsWidth(value, width); }

// Writes the low byte first: 300 in two bytes becomes 2C 01, while in one byte it fails. With
// width 0, a value of 0 adds nothing.
void PutNumber(std::string& out, uint64_t value, uint8_t width) {
  if (!Fits(value, width)) Fail("a table field is too narrow");
  for (uint8_t i = 0; i < width; ++i) out.push_back(char((value >> (8 * i)) & 0xFF));
}

// Overwrites bytes in place without checking the value's range, so the string must already reach
// at + width.
void PutLittle(std::string& bytes, size_t at, uint64_t value, size_t width) {
  for (size_t i = 0; i < width; ++i) bytes[at + i] = char((value >> (8 * i)) & 0xFF);
}

// Puts key byte 0 lowest, matching the byte order of KeyOf. A short key counts as padded with
// zeros, which is also how WriteTable stores it.
uint64_t KeyNumber(const std::string& key) {
  uint64_t value = 0;
  for (size_t i = 0; i < kKeyWidth && i < key.size(); ++i) {
    value |= uint64_t(uint8_t(key[i])) << (8 * i);
  }
  return value;
}

uint64_t AlignUp(uint64_t value, uint8_t shift) {
  // With shift 11 the unit is 2048: 2049 becomes 4096 and 2048 stays. Shift 0 leaves each value
  // unchanged.
  const uint64_t unit = uint64_t(1) << shift;
  return (value + unit - 1) & ~(unit - 1);
}

// An entry's fields from its name: the key, the upper-cased name.
NewEntry Named(const std::string& name, const std::string& tag, uint8_t flags) {
  NewEntry entry;
  entry.flags = flags;
  entry.tag = tag;
  entry.key = KeyOf(name);
  entry.name = name;
  for (char& c : entry.name) {
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  }
  return entry;
}

}  // namespace

bool FitsWidth(uint64_t value, uint8_t width) {
  // The width test comes first because shifting a 64-bit value by 64 is undefined.
  return width >= 8 || value < (uint64_t(1) << (8 * width));
}

uint64_t TableLength(size_t tags, size_t entries, const TableWidths& w, uint32_t name_length) {
  const uint64_t record =
      1 + uint64_t(w.tag_index) + w.key + w.offset + w.stored + w.extra + name_length;
  return 4 * uint64_t(tags) + uint64_t(entries) * record;
}

void SortByKey(std::vector<NewEntry>& entries) {
  std::stable_sort(entries.begin(), entries.end(), [](const NewEntry& a, const NewEntry& b) {
    return KeyNumber(a.key) < KeyNumber(b.key);
  });
}

uint8_t MinimalWidth(uint64_t value) {
  // Starts at 1, so even 0 takes a byte. The loop ends by width 8, which fits any value.
  uint8_t width = 1;
  while (!Fits(value, width)) ++width;
  return width;
}

std::string Compress(const std::string& bytes) {
  const uLong bound = compressBound(uLong(bytes.size()));
  // uLong has 32 bits on some platforms. This rejects a size that was cut by the conversion and a
  // bound that wrapped around.
  if (uint64_t(bytes.size()) > uint64_t(uLong(-1)) || bound < bytes.size()) {
    Fail("compression failed");
  }
  std::string out(bound, '\0');
  uLongf produced = bound;
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &produced,
                reinterpret_cast<const Bytef*>(bytes.data()), uLong(bytes.size()), 9) != Z_OK) {
    Fail("compression failed");
  }
  out.resize(produced);
  return out;
}

NewEntry MakeEntry(std::string bytes, const std::string& name, const std::string& tag,
                   bool compress) {
  NewEntry entry = Named(name, tag, compress ? 0x11 : 0x10);
  if (compress) {
    entry.payload = Compress(bytes);
    // A longer stream would make the unsigned subtraction below wrap. Equal lengths pass, with an
    // extra size of 0.
    if (entry.payload.size() > bytes.size()) Fail("compression failed");
    entry.extra_size = bytes.size() - entry.payload.size();
  } else {
    entry.payload = std::move(bytes);
  }
  entry.stored_size = entry.payload.size();
  return entry;
}

NewEntry SourceEntry(Source source, const std::string& name, const std::string& tag) {
  NewEntry entry = Named(name, tag, 0x10);
  // The length is taken before the source is moved into the entry.
  entry.stored_size = source.length;
  entry.stored_in = std::move(source);
  return entry;
}

NewEntry CopyStored(const Archive& archive, const Entry& entry) {
  NewEntry copy;
  static_cast<Entry&>(copy) = entry;
  copy.payload = ReadRange(archive.source, entry.offset, entry.stored_size);
  return copy;
}

NewEntry StoredRange(const Archive& archive, const Entry& entry) {
  // The bytes are read much later, so a bad range is caught here, where the entry is made.
  CheckRange(archive.source, entry.offset, entry.stored_size);
  NewEntry named;
  static_cast<Entry&>(named) = entry;
  named.stored_in = archive.source;
  named.stored_at = entry.offset;
  return named;
}

std::string WriteTable(const std::vector<std::string>& tags, const std::vector<NewEntry>& entries,
                       const TableWidths& widths, uint8_t shift, uint32_t name_length) {
  std::string out;
  out.reserve(size_t(TableLength(tags.size(), entries.size(), widths, name_length)));
  for (const std::string& tag : tags) {
    std::string four = tag.substr(0, 4);
    four.resize(4, '\0');
    out += four;
  }
  for (const NewEntry& entry : entries) {
    const auto tag = std::find(tags.begin(), tags.end(), entry.tag);
    if (tag == tags.end()) Fail("an entry's tag isn't in the tag list");
    // The record keeps offset >> shift, so any low bits set here would be lost and the reader
    // would land before the payload.
    if (entry.offset & ((uint64_t(1) << shift) - 1)) Fail("an entry's offset isn't aligned");
    out.push_back(char(entry.flags));
    PutNumber(out, uint64_t(tag - tags.begin()), widths.tag_index);
    std::string key = entry.key.substr(0, kKeyWidth);
    key.resize(kKeyWidth, '\0');
    out += key;
    PutNumber(out, entry.offset >> shift, widths.offset);
    PutNumber(out, entry.stored_size, widths.stored);
    PutNumber(out, entry.extra_size, widths.extra);
    if (name_length > 0) {
      std::string name = entry.name.substr(0, name_length);
      name.resize(name_length, '\0');
      out += name;
    }
  }
  return out;
}

ArchiveLayout LayOutArchive(std::vector<NewEntry>& entries, const Archive& templ) {
  // The template's tags keep their places and new ones follow in order of first use, before any
  // sorting.
  std::vector<std::string> tags = templ.tags;
  for (const NewEntry& entry : entries) {
    if (std::find(tags.begin(), tags.end(), entry.tag) == tags.end()) tags.push_back(entry.tag);
  }

  TableWidths widths;
  widths.tag_index = templ.tag_index_width();
  if (tags.size() >= 2 && widths.tag_index == 0) widths.tag_index = 1;
  // A tag list longer than its index width can count grows the width, as
  // the offset width grows below, instead of writing indexes that don't fit.
  while (tags.size() >= 2 && !Fits(tags.size() - 1, widths.tag_index)) ++widths.tag_index;
  widths.stored = templ.stored_width();
  widths.extra = templ.extra_width();
  for (NewEntry& entry : entries) {
    // Payloads in memory decide their own size; an entry with a source keeps the size it was
    // given.
    if (!entry.stored_in) entry.stored_size = entry.payload.size();
    widths.stored = std::max(widths.stored, MinimalWidth(entry.stored_size));
    widths.extra = std::max(widths.extra, MinimalWidth(entry.extra_size));
  }
  // Sorting comes before offsets are assigned, so records and payloads end up in the same order.
  if (templ.sorted()) SortByKey(entries);

  const uint8_t shift = templ.shift();
  const uint32_t name_length = templ.name_length;
  widths.offset = templ.offset_width();
  uint64_t table_length = 0;
  ArchiveLayout layout;
  // A wider offset field lengthens the table and can push the payloads along, so each growth
  // assigns the offsets again.
  for (;;) {
    table_length = TableLength(tags.size(), entries.size(), widths, name_length);
    uint64_t t = kHeaderSize + table_length;
    for (NewEntry& entry : entries) {
      t = AlignUp(t, shift);
      entry.offset = t;
      t += entry.stored_size;
    }
    layout.end = entries.empty() ? kHeaderSize + table_length : t;
    t = AlignUp(t, shift);
    // Tests the aligned end, which is at or above every offset. With width 2 and shift 11, an end
    // of 2^27 is 65536 units and forces a third byte.
    if (widths.offset < 8 && !Fits(t >> shift, widths.offset)) {
      ++widths.offset;
      continue;
    }
    break;
  }

  std::string& out = layout.head;
  // Starting from the template's header carries over the magic, shift, name field length and
  // reserved bytes, which aren't written below.
  out = templ.header;
  out.resize(kHeaderSize, '\0');
  PutLittle(out, 8, entries.size() + 1, 4);
  PutLittle(out, 12, entries.size(), 4);
  PutLittle(out, 16, kHeaderSize, 8);
  PutLittle(out, 24, table_length, 8);
  out[kSortedFlagAt] = char(templ.sorted());
  out[33] = char(widths.tag_index);
  out[34] = char(widths.key);
  out[35] = char(widths.offset);
  out[36] = char(widths.stored);
  out[37] = char(widths.extra);
  PutLittle(out, 40, tags.size(), 4);
  out += WriteTable(tags, entries, widths, shift, name_length);
  return layout;
}

std::string BuildArchive(std::vector<NewEntry>& entries, const Archive& templ) {
  ArchiveLayout layout = LayOutArchive(entries, templ);
  std::string out = std::move(layout.head);
  out.reserve(size_t(layout.end));
  for (const NewEntry& entry : entries) {
    // Zero-fills the gap up to the payload. The layout's ascending offsets keep this difference
    // from going below zero.
    out.append(size_t(entry.offset - out.size()), '\0');
    if (entry.stored_in) {
      const size_t at = out.size();
      out.resize(at + size_t(entry.stored_size));
      ReadInto(*entry.stored_in, entry.stored_at, entry.stored_size, out.data() + at);
    } else {
      out += entry.payload;
    }
  }
  return out;
}

}  // namespace addons
