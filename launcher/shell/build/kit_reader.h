// Reads the decompressed payload of kit.pak in one streaming pass: the kit
// file from the payload offset through a zstd decompression stream, with the
// library's recommended buffer sizes. Nothing of the kit is held whole.
#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

struct ZSTD_DCtx_s;

class KitReader {
 public:
  KitReader();
  ~KitReader();
  KitReader(const KitReader&) = delete;
  KitReader& operator=(const KitReader&) = delete;

  // Opens the kit file for reading and positions it at the payload offset.
  bool Open(const std::filesystem::path& kit_file, uint64_t payload_offset);
  // Delivers exactly n bytes of the payload; false when the kit file ends
  // first or the data does not decompress.
  bool ReadExact(void* destination, size_t n);
  bool ReadU32(uint32_t* value);
  bool ReadU64(uint64_t* value);

 private:
  std::ifstream file_;
  ZSTD_DCtx_s* stream_ = nullptr;
  std::vector<char> in_;
  size_t in_filled_ = 0;
  size_t in_pos_ = 0;
  std::vector<char> out_;
  size_t out_filled_ = 0;
  size_t out_pos_ = 0;
  bool out_was_full_ = false;  // the last call filled the whole output buffer
};
