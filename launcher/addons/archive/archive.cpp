#include "launcher/addons/archive/archive.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "launcher/addons/archive/addons_error.h"
#include "launcher/addons/archive/byte_routines.h"

namespace addons {
namespace {

[[noreturn]] void Damaged() { Fail("an archive is damaged"); }

// An offset that doesn't survive the shift can't lie in any file: it becomes
// the largest value, so reading its entry fails as a read past the end
// instead of wrapping around onto other bytes.
uint64_t Unshift(uint64_t stored, uint8_t shift) {
  if (stored > (std::numeric_limits<uint64_t>::max() >> shift)) {
    return std::numeric_limits<uint64_t>::max();
  }
  return stored << shift;
}

// The most a zlib stream of `stored` bytes can unpack to: deflate gives at
// most 1032 bytes for each byte of input; 1024 covers the stream's header and
// check value.
uint64_t MostUnpacked(uint64_t stored) { return 1032 * stored + 1024; }

}  // namespace

Archive::Archive(Source from) : source(std::move(from)) {
  try {
    Parse();
  } catch (const std::bad_alloc&) {
    Fail("it couldn't be read");
  }
}

void Archive::Parse() {
  header = ReadRange(source, 0, kHeaderSize);
  if (header.compare(0, 8, kArchiveMagic) != 0) Fail("an archive isn't what was expected");
  const uint64_t entry_count = ReadNumber(header, 12, 4);
  const uint64_t table_offset = ReadNumber(header, 16, 8);
  const uint64_t table_length = ReadNumber(header, 24, 8);
  for (size_t i = 0; i < widths.size(); ++i) widths[i] = uint8_t(header[kWidthsAt + i]);
  const uint64_t tag_count = ReadNumber(header, 40, 4);
  name_length = uint32_t(ReadNumber(header, 44, 4));
  if (entry_count > kMaxEntries || tag_count > kMaxTags || shift() > kMaxShift ||
      widths[1] != kKeyWidth || tag_index_width() > kMaxTagIndexWidth ||
      offset_width() > kMaxNumberWidth || stored_width() > kMaxNumberWidth ||
      extra_width() > kMaxNumberWidth || name_length > kMaxNameLength) {
    Damaged();
  }

  // Only the bytes that the tag list and the records take are read: the
  // table length may claim more, but never makes the reader hold more.
  CheckRange(source, table_offset, table_length);
  const uint64_t record = 1 + tag_index_width() + kKeyWidth + offset_width() + stored_width() +
                          extra_width() + name_length;
  const uint64_t needed = 4 * tag_count + entry_count * record;
  if (needed > table_length) Damaged();
  const std::string table = ReadRange(source, table_offset, needed);

  tags.reserve(size_t(tag_count));
  for (uint64_t i = 0; i < tag_count; ++i) tags.push_back(table.substr(size_t(4 * i), 4));
  entries.reserve(size_t(entry_count));
  uint64_t p = 4 * tag_count;
  for (uint64_t i = 0; i < entry_count; ++i, p += record) {
    Entry entry;
    entry.flags = uint8_t(table[size_t(p)]);
    uint64_t at = p + 1;
    const uint64_t tag_index = ReadNumber(table, at, tag_index_width());
    if (tag_index >= tag_count) Damaged();
    entry.tag = tags[size_t(tag_index)];
    at += tag_index_width();
    entry.key = table.substr(size_t(at), kKeyWidth);
    at += kKeyWidth;
    entry.offset = Unshift(ReadNumber(table, at, offset_width()), shift());
    at += offset_width();
    entry.stored_size = ReadNumber(table, at, stored_width());
    at += stored_width();
    entry.extra_size = ReadNumber(table, at, extra_width());
    at += extra_width();
    const char* name = table.data() + at;
    entry.name.assign(name, strnlen(name, name_length));
    keys.emplace(entry.key, entries.size());
    entries.push_back(std::move(entry));
  }
}

Archive Archive::Part(uint64_t offset, uint64_t size) const {
  if (offset > source.length || size > source.length - offset ||
      source.start > std::numeric_limits<uint64_t>::max() - offset) {
    Fail("a part past the end (" + std::to_string(size) + " bytes at " + std::to_string(offset) +
         " of " + std::to_string(source.length) + ")");
  }
  Source window = source;
  window.start = source.start + offset;
  window.length = size;
  return Archive(std::move(window));
}

std::string KeyOf(std::string_view name) {
  uint64_t hash = 0xcbf29ce484222325ull;
  for (char c : name) {
    uint8_t byte = uint8_t(c);
    if (byte >= 'a' && byte <= 'z') byte = uint8_t(byte - 'a' + 'A');
    hash = (hash ^ byte) * 0x100000001b3ull;
  }
  std::string key(kKeyWidth, '\0');
  for (size_t i = 0; i < kKeyWidth; ++i) key[i] = char((hash >> (8 * i)) & 0xFF);
  return key;
}

const Entry* FindEntry(const Archive& archive, std::string_view name) {
  const auto found = archive.keys.find(KeyOf(name));
  if (found == archive.keys.end()) return nullptr;
  return &archive.entries[found->second];
}

std::string UnpackEntry(const Archive& archive, const Entry& entry) {
  std::string stored = ReadRange(archive.source, entry.offset, entry.stored_size);
  if (!(entry.flags & kCompressedFlag)) return stored;
  if (entry.extra_size > kMaxRead || entry.stored_size + entry.extra_size > kMaxRead) {
    Fail("it is damaged");
  }
  const uint64_t expected = entry.stored_size + entry.extra_size;
  // The buffer is never larger than the stream could fill, so a damaged
  // extra size costs no more memory than the stored bytes justify; sizes and
  // messages come out as with a buffer of exactly the expected size.
  std::string out;
  try {
    out.assign(size_t(std::min(expected, MostUnpacked(entry.stored_size))), '\0');
  } catch (const std::bad_alloc&) {
    Fail("a file couldn't be unpacked (" + std::to_string(Z_MEM_ERROR) + ", 0 of " +
         std::to_string(expected) + " bytes)");
  }
  uLongf produced = uLongf(out.size());
  const int status =
      uncompress(reinterpret_cast<Bytef*>(out.data()), &produced,
                 reinterpret_cast<const Bytef*>(stored.data()), uLong(stored.size()));
  if (status != Z_OK || produced != expected) {
    Fail("a file couldn't be unpacked (" + std::to_string(status) + ", " +
         std::to_string(produced) + " of " + std::to_string(expected) + " bytes)");
  }
  return out;
}

}  // namespace addons
