/*
 * Builds binary inputs for the addition format and for zlib readers. The zlib makers put a stream
 * together by hand: a two-byte header, stored blocks of at most 65535 bytes, in one case a
 * deflated run of zeros, and a big-endian Adler-32 over the unpacked bytes. InflateZlib reads a
 * stream back and accepts it only when it is complete.
 */
#include "tests/support/addition_writer.h"

#include <zlib.h>

#include <fstream>
#include <stdexcept>

namespace testkit {

namespace {
void PutLE64(std::vector<uint8_t>& out, uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// n must fit 16 bits. The length and its complement follow the flag, both low byte first: 5 gives
// 05 00 FA FF. The flag can fill a whole byte because the block starts on a byte boundary.
void PutStoredBlock(std::vector<uint8_t>& out, bool last, const uint8_t* data, size_t n) {
  out.push_back(last ? 1 : 0);
  out.push_back(static_cast<uint8_t>(n));
  out.push_back(static_cast<uint8_t>(n >> 8));
  out.push_back(static_cast<uint8_t>(~n));
  out.push_back(static_cast<uint8_t>(~n >> 8));
  out.insert(out.end(), data, data + n);
}

uint32_t AdlerOf(const std::vector<uint8_t>& data, size_t zeros) {
  uint32_t a = 1, b = 0;
  for (uint8_t byte : data) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  // A zero byte leaves a as it is and adds a to b, so the zeros needn't exist in memory.
  for (size_t i = 0; i < zeros; ++i) b = (b + a) % 65521;
  return (b << 16) | a;
}

void PutBE32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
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
  // Runs once even for empty data, since a stream needs a final block. 70000 bytes give 65535,
  // then 4465 marked last.
  do {
    const size_t n = std::min<size_t>(data.size() - at, 65535);
    PutStoredBlock(out, at + n == data.size(), data.data() + at, n);
    at += n;
  } while (at < data.size());
  PutBE32(out, AdlerOf(data, 0));
  return out;
}

std::vector<uint8_t> TailedZlibStream(const std::vector<uint8_t>& data, size_t zeros, int level) {
  std::vector<uint8_t> out = {0x78, 0x01};
  for (size_t at = 0; at < data.size(); at += 65535) {
    // Not marked last, because the deflated tail carries the final block.
    PutStoredBlock(out, false, data.data() + at, std::min<size_t>(data.size() - at, 65535));
  }
  z_stream z{};
  // -15 asks for raw deflate, as the header and checksum are written here.
  if (deflateInit2(&z, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::runtime_error("deflateInit2 failed");
  }
  std::vector<uint8_t> in(zeros), tail(deflateBound(&z, uLong(zeros)) + 64);
  z.next_in = in.data();
  z.avail_in = uInt(in.size());
  z.next_out = tail.data();
  z.avail_out = uInt(tail.size());
  const int status = deflate(&z, Z_FINISH);
  tail.resize(z.total_out);
  deflateEnd(&z);
  if (status != Z_STREAM_END) throw std::runtime_error("deflate failed");
  out.insert(out.end(), tail.begin(), tail.end());
  PutBE32(out, AdlerOf(data, zeros));
  return out;
}

bool InflateZlib(const std::vector<uint8_t>& stream, std::vector<uint8_t>& out) {
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return false;
  out.clear();
  z.next_in = const_cast<Bytef*>(stream.data());
  z.avail_in = uInt(stream.size());
  uint8_t piece[65536];
  int status = Z_OK;
  while (status == Z_OK) {
    z.next_out = piece;
    z.avail_out = sizeof piece;
    status = inflate(&z, Z_NO_FLUSH);
    out.insert(out.end(), piece, piece + (sizeof piece - z.avail_out));
    if (status == Z_BUF_ERROR && z.avail_in == 0) break;
  }
  // Bytes left after the stream's end count as failure; out may then still hold what was unpacked.
  const bool whole = status == Z_STREAM_END && z.avail_in == 0;
  inflateEnd(&z);
  return whole;
}

}  // namespace testkit
