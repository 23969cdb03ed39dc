#include "tests/support/addition_writer.h"

#include <fstream>
#include <stdexcept>

namespace testkit {

namespace {
void PutLE64(std::vector<uint8_t>& out, uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
}  // namespace

void WriteAdditionFile(const std::filesystem::path& file, const AdditionSpec& addition) {
  if (addition.header.size() != 64) throw std::invalid_argument("addition header must be 64 bytes");
  std::vector<uint8_t> bytes = {'V', 'O', 'S', 'K', 'A', 'D', 'D', '1'};
  PutLE64(bytes, addition.base_size);
  PutLE64(bytes, addition.aligned_base);
  bytes.insert(bytes.end(), addition.header.begin(), addition.header.end());
  bytes.insert(bytes.end(), addition.payload.begin(), addition.payload.end());
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("can't write the addition file");
}

std::vector<uint8_t> StoredZlibStream(const std::vector<uint8_t>& data) {
  std::vector<uint8_t> out = {0x78, 0x01};
  size_t at = 0;
  do {
    const size_t n = std::min<size_t>(data.size() - at, 65535);
    const bool last = at + n == data.size();
    out.push_back(last ? 1 : 0);
    out.push_back(static_cast<uint8_t>(n));
    out.push_back(static_cast<uint8_t>(n >> 8));
    out.push_back(static_cast<uint8_t>(~n));
    out.push_back(static_cast<uint8_t>(~n >> 8));
    out.insert(out.end(), data.begin() + at, data.begin() + at + n);
    at += n;
  } while (at < data.size());
  uint32_t a = 1, b = 0;
  for (uint8_t byte : data) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  const uint32_t adler = (b << 16) | a;
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(adler >> shift));
  return out;
}

}  // namespace testkit
