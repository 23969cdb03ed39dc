// Rebuilding archives of the format in archive.h in memory: entries to add
// or replace, the table writer, and the layout of a whole archive after a
// template (normally the archive being rebuilt).
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "launcher/addons/archive/archive.h"

namespace addons {

// An entry to write: the fields of Entry (the offset is assigned by the
// writer) and its payload exactly as stored (a zlib stream when flags bit 0
// is set); stored_size is the payload's length. An entry from StoredRange
// or SourceEntry holds no payload: its stored bytes stay in `stored_in`,
// stored_size bytes at `stored_at`, until BuildArchive or WriteArchive reads
// them into the archive it makes.
struct NewEntry : Entry {
  std::string payload;
  std::optional<Source> stored_in;
  uint64_t stored_at = 0;
};

// Widths of a written table's fields, in the order of header bytes 33..37.
struct TableWidths {
  uint8_t tag_index = 0;
  uint8_t key = kKeyWidth;
  uint8_t offset = 0;
  uint8_t stored = 0;
  uint8_t extra = 0;
};

// A zlib stream of `bytes` at level 9. Fails "compression failed".
std::string Compress(const std::string& bytes);

// An entry named `name` (upper-cased; its key from KeyOf) with flags 0x10, or
// 0x11 and a zlib payload when `compress` is set. Fails "compression failed"
// also when the stream would be longer than the bytes (so empty bytes can't
// be compressed). Stored bytes are moved into the payload, not copied.
NewEntry MakeEntry(std::string bytes, const std::string& name, const std::string& tag,
                   bool compress);

// A stored entry (flags 0x10, named as by MakeEntry) whose payload is all
// of `source`, for example a file from OpenFile: it holds no bytes, they are
// read when the archive is built or written.
NewEntry SourceEntry(Source source, const std::string& name, const std::string& tag);

// `entry` of `archive` as it is: a copy of its fields with its stored bytes
// as the payload (never unpacked).
NewEntry CopyStored(const Archive& archive, const Entry& entry);

// CopyStored without the copy: the entry names its stored bytes in
// `archive`'s source (shared, so the entry may outlive `archive`) and only
// BuildArchive reads them, so a rebuilt archive holds them once. Fails as ReadRange when the range lies
// outside the archive.
NewEntry StoredRange(const Archive& archive, const Entry& entry);

// The table (tag list, then one record per entry) for entries whose offsets
// are set. Fails "a table field is too narrow" when a number doesn't fit its
// width, "an entry's tag isn't in the tag list", and "an entry's offset
// isn't aligned" when it isn't a multiple of 2^shift.
std::string WriteTable(const std::vector<std::string>& tags, const std::vector<NewEntry>& entries,
                       const TableWidths& widths, uint8_t shift, uint32_t name_length);

// An archive laid out: its header and table, the entries' offsets set in
// them, and the archive's length (it ends right after the last payload).
struct ArchiveLayout {
  std::string head;
  uint64_t end = 0;
};

// The layout BuildArchive and WriteArchive write (see BuildArchive): tags,
// widths, the order and the offsets of `entries` (set in place), the header
// and the table. Reads no payload.
ArchiveLayout LayOutArchive(std::vector<NewEntry>& entries, const Archive& templ);

// A whole archive holding exactly `entries`, laid out after `templ`: its
// header bytes, tags, sorted flag, shift, name field length and, as lower
// bounds, its widths. With the sorted flag set `entries` is reordered in
// place by key (stable). Payloads start at multiples of 2^shift; the archive
// ends right after the last payload. Entries from StoredRange and
// SourceEntry are read straight into the result. WriteArchive
// (archive_stream.h) writes the same bytes to a stream instead.
std::string BuildArchive(std::vector<NewEntry>& entries, const Archive& templ);

// The smallest width of 1 to 8 bytes that holds `value`.
uint8_t MinimalWidth(uint64_t value);

// True when `value` fits a field of `width` bytes (a width of 0 holds only 0).
bool FitsWidth(uint64_t value, uint8_t width);

// The length of the table WriteTable writes for these counts and widths.
uint64_t TableLength(size_t tags, size_t entries, const TableWidths& widths, uint32_t name_length);

// Stable sort by key, the 8 key bytes read as a little-endian number.
void SortByKey(std::vector<NewEntry>& entries);

}  // namespace addons
