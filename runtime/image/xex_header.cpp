/*
 * Walks two tables of a XEX2 header whose lengths the file itself states, testing each range
 * against the buffer before reading it. The optional header search yields the value that a caller
 * can pass on as the offset of the import record. The import reader takes two passes: first the
 * names, then one library header and address list for each name.
 */
#include "runtime/image/xex_header.h"

#include <cstring>

#include "runtime/memory/guest_bytes.h"
#include "runtime/image/xex_image.h"

bool FindXexOptionalHeader(const uint8_t* header, size_t length, uint32_t key, uint32_t* value,
                           size_t* value_offset) {
  if (!RangeInside(0, xex::kOptionalHeadersOffset, length)) return false;
  const uint64_t count = LoadBE32(header + xex::kOptionalCountOffset);
  // The count can be as high as 0xFFFFFFFF, but the range test ends the walk at the buffer's end,
  // after at most length / 8 entries.
  for (uint64_t i = 0; i < count; ++i) {
    const uint64_t at = xex::kOptionalHeadersOffset + 8 * i;
    if (!RangeInside(at, 8, length)) return false;
    if (LoadBE32(header + at) == key) {
      *value = LoadBE32(header + at + 4);
      if (value_offset) *value_offset = static_cast<size_t>(at + 4);
      return true;
    }
  }
  return false;
}

bool ReadXexImportLibraries(const uint8_t* file, size_t length, uint64_t record_offset,
                            std::vector<XexImportLibrary>* libraries) {
  libraries->clear();
  if (!RangeInside(record_offset, 12, length)) return false;
  const uint64_t names_size = LoadBE32(file + record_offset + 4);
  const uint64_t name_count = LoadBE32(file + record_offset + 8);
  const uint64_t names_at = record_offset + 12;
  if (!RangeInside(names_at, names_size, length)) return false;

  // Names: zero-terminated, the next one (length rounded down to 4) + 4 on.
  std::vector<std::string> names;
  uint64_t pos = 0;
  for (uint64_t i = 0; i < name_count; ++i) {
    if (pos >= names_size) return false;
    const char* start = reinterpret_cast<const char*>(file + names_at + pos);
    const void* end = std::memchr(start, 0, static_cast<size_t>(names_size - pos));
    if (!end) return false;
    const size_t n = static_cast<const char*>(end) - start;
    names.emplace_back(start, n);
    // A name of 12 characters steps 12 + 4 = 16 and one of 7 steps 4 + 4 = 8, so the terminator is
    // always covered.
    pos += (n & ~size_t{3}) + 4;
  }

  // The stated table size, not the end of the last name, places the first library header.
  uint64_t at = names_at + names_size;
  for (const std::string& name : names) {
    if (!RangeInside(at, 40, length)) return false;
    const uint64_t count = LoadBE16(file + at + 38);
    at += 40;
    if (!RangeInside(at, 4 * count, length)) return false;
    XexImportLibrary library;
    library.name = name;
    library.records.reserve(static_cast<size_t>(count));
    for (uint64_t r = 0; r < count; ++r) library.records.push_back(LoadBE32(file + at + 4 * r));
    at += 4 * count;
    // A failure in a later library leaves the earlier ones in the output.
    libraries->push_back(std::move(library));
  }
  return true;
}
