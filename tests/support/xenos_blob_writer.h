// Writes Xenos shader blobs as the game's graphics library receives them
// (big-endian): header with the sizes, shader-info block, microcode with
// vertex fetches at the fetch records' indices, fetch words, constant table
// with sampler records. Header-only: shared by the stand-in scenarios and the
// tests, so both see the same bytes and keys.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace testkit {

struct XenosBlobFetch {
  uint32_t usage, usage_index, instruction;
};
struct XenosBlobSampler {
  uint16_t first, count;
};

struct XenosBlobFields {
  bool vertex = false;
  std::vector<uint32_t> microcode;
  std::vector<XenosBlobFetch> fetches;
  uint32_t skip_words = 0;  // words before the fetch words
  std::vector<XenosBlobSampler> samplers;
};

// Layout: header 32 bytes (h = 32), data area: constant-table block at 32
// (4 bytes, then the table: 20 bytes header, then 20-byte records), then the
// shader-info block, then the microcode.
inline std::string MakeXenosShaderBlob(const XenosBlobFields& s) {
  std::string b;
  auto put32 = [&](uint32_t v) {
    for (int i = 3; i >= 0; --i) b.push_back(static_cast<char>(v >> (8 * i)));
  };
  auto set32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>(v >> (8 * (3 - i)));
  };
  auto put16 = [&](uint16_t v) {
    b.push_back(static_cast<char>(v >> 8));
    b.push_back(static_cast<char>(v));
  };
  constexpr uint32_t h = 32;
  b.assign(h, '\0');
  b[0] = 0x10;
  b[1] = 0x2A;
  b[2] = 0x11;
  b[3] = s.vertex ? 1 : 0;
  set32(4, h);
  set32(16, h);  // constant-table block
  put32(0);      // 4 bytes before the table
  const size_t table = b.size();
  put32(0);
  put32(0);
  put32(0);
  put32(static_cast<uint32_t>(s.samplers.size()));
  put32(20);  // first record right after the table header
  for (const XenosBlobSampler& r : s.samplers) {
    put32(0);
    put16(3);  // sampler set
    put16(r.first);
    put16(r.count);
    put16(0);
    put32(0);
    put32(0);
  }
  (void)table;
  const size_t info = b.size();
  set32(24, static_cast<uint32_t>(info));
  put32(0);  // microcode offset, filled below
  put32(static_cast<uint32_t>(4 * s.microcode.size()));
  for (int i = 0; i < 4; ++i) put32(0);
  put32(s.skip_words);
  put32(static_cast<uint32_t>(s.fetches.size()));
  put32(0);
  for (uint32_t i = 0; i < s.skip_words; ++i) put32(0);
  for (const XenosBlobFetch& f : s.fetches) put32(f.instruction | f.usage << 12 | f.usage_index << 16);
  const size_t code = b.size();
  set32(info, static_cast<uint32_t>(code - h));
  for (uint32_t w : s.microcode) put32(w);
  set32(8, static_cast<uint32_t>(b.size() - h));
  return b;
}

}  // namespace testkit
