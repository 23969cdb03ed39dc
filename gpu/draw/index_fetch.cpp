/*
 * Reads a draw's indices into host-order 32-bit values and rewrites fans and quads as triangle
 * lists. IndexWords gives the range of whole words to map, and FetchIndices decodes from that same
 * range, so both must agree on where the first index lies.
 */
#include "gpu/draw/index_fetch.h"

#include <algorithm>
#include <cstring>

#include "gpu/gpu_endian.h"

namespace {

constexpr uint32_t kPrimitiveTriangleFan = 5;

uint32_t RawWord(const uint8_t* p) {
  uint32_t w;
  std::memcpy(&w, p, 4);
  return w;
}

// A 16-bit index in memory starts in the upper half of its word when bit 1
// of the index base is set.
uint32_t HalfStart(const DrawPacket& p) { return (p.index_base >> 1) & 1; }

}  // namespace

IndexRange IndexWords(const DrawPacket& p) {
  IndexRange r;
  r.first = p.index_base & ~3u;
  const uint64_t count = p.index_count;
  if (count == 0) return r;
  // Rounds up to whole words: three 16-bit indices starting in an upper half take (1 + 3 + 1) / 2
  // = 2 words.
  const uint64_t bytes = p.index_32bit ? 4 * count : 4 * ((HalfStart(p) + count + 1) / 2);
  // The 64-bit size saturates instead of wrapping to a small range that might map.
  r.bytes = static_cast<uint32_t>(std::min<uint64_t>(bytes, 0xFFFFFFFFu));
  return r;
}

bool FetchIndices(const DrawPacket& p, const PhysicalMemory& memory, std::vector<uint32_t>* out) {
  out->clear();
  const uint32_t count = p.index_count;
  if (p.source_select == 2) {
    out->resize(count);
    for (uint32_t i = 0; i < count; ++i) (*out)[i] = i;
    return true;
  }
  if (p.source_select != 0) return false;
  if (count == 0) return true;
  const IndexRange range = IndexWords(p);
  const uint8_t* data = memory.Map(range.first, range.bytes);
  if (!data) return false;
  out->resize(count);
  const uint32_t endian = p.index_endian & 3;
  if (p.index_32bit) {
    for (uint32_t i = 0; i < count; ++i) (*out)[i] = GpuEndianSwap(RawWord(data + 4 * i), endian);
    return true;
  }
  const uint32_t h = HalfStart(p);
  // Mode 1 swaps bytes within each half, so every index is a big-endian pair at its own address.
  if (endian == 1) {
    for (uint32_t i = 0; i < count; ++i) {
      const uint8_t* b = data + 2 * (i + h);
      (*out)[i] = uint32_t{b[0]} << 8 | b[1];
    }
    return true;
  }
  // The other modes swap the whole word first; even positions then take its low half and odd ones
  // its high half.
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t pos = i + h;
    const uint32_t word = GpuEndianSwap(RawWord(data + 4 * (pos >> 1)), endian);
    (*out)[i] = (pos & 1) ? word >> 16 : word & 0xFFFF;
  }
  return true;
}

void ExpandIndices(uint32_t primitive_type, std::vector<uint32_t>* indices) {
  // Input and output are the same vector, so the input is copied before the clear.
  const std::vector<uint32_t> in = *indices;
  std::vector<uint32_t>& out = *indices;
  out.clear();
  if (primitive_type == kPrimitiveTriangleFan) {
    for (size_t k = 2; k < in.size(); ++k) out.insert(out.end(), {in[0], in[k - 1], in[k]});
    return;
  }
  // Every type other than a fan is treated as a quad list.
  for (size_t q = 0; q + 4 <= in.size(); q += 4) {
    out.insert(out.end(), {in[q], in[q + 1], in[q + 2], in[q], in[q + 2], in[q + 3]});
  }
}

uint32_t LargestIndex(const std::vector<uint32_t>& indices) {
  uint32_t m = 0;
  for (uint32_t i : indices) m = std::max(m, i);
  return m;
}
