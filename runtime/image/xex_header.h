// Bounded readers of the XEX2 file header: optional headers and the import
// library record. Every offset and length is checked against the buffer in
// 64-bit arithmetic; a reader that would leave it reports failure.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// [offset, offset + size) lies inside a buffer of `length` bytes.
inline bool RangeInside(uint64_t offset, uint64_t size, uint64_t length) {
  return offset <= length && size <= length - offset;
}

// The value field of the first optional header with `key`, and its position
// (the file offset of the value field). False when absent or when the header
// table runs past the buffer.
bool FindXexOptionalHeader(const uint8_t* header, size_t length, uint32_t key, uint32_t* value,
                           size_t* value_offset = nullptr);

struct XexImportLibrary {
  std::string name;
  std::vector<uint32_t> records;  // guest addresses of the import records
};

// The import libraries of the record at `record_offset` (key 0x000103FF), in
// the order of the name table. False when any part of the record (names,
// library headers, record addresses) lies outside the buffer; the record's
// own size field is not relied on.
bool ReadXexImportLibraries(const uint8_t* file, size_t length, uint64_t record_offset,
                            std::vector<XexImportLibrary>* libraries);
