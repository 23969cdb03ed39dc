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

// The form the launcher writes placeholders in: `data` in stored blocks none
// of which is final, then a raw deflate stream (zlib, level `level`) of
// `zeros` zero bytes that ends the stream, then the Adler-32 of the data and
// the zeros.
std::vector<uint8_t> TailedZlibStream(const std::vector<uint8_t>& data, size_t zeros,
                                      int level = 9);

// Inflates a zlib stream; false unless it is whole and its checksum holds.
bool InflateZlib(const std::vector<uint8_t>& stream, std::vector<uint8_t>& out);

}  // namespace testkit
