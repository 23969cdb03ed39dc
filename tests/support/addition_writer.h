// Writes archive additions for tests: ".add" files ("VOSKADD1", base size,
// aligned base, the 64-byte replacement header, payload) and the stored-block
// zlib streams that preview placeholders are made of.
#pragma once
#include <cstdint>
#include <filesystem>
#include <vector>

namespace testkit {

struct AdditionSpec {
  uint64_t base_size = 0;
  uint64_t aligned_base = 0;
  std::vector<uint8_t> header = std::vector<uint8_t>(64);  // exactly 64 bytes
  std::vector<uint8_t> payload;
};

void WriteAdditionFile(const std::filesystem::path& file, const AdditionSpec& addition);

// A zlib stream of stored blocks (65535 data bytes at most each) holding
// `data`, ending in its Adler-32.
std::vector<uint8_t> StoredZlibStream(const std::vector<uint8_t>& data);

}  // namespace testkit
