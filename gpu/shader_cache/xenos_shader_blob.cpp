/*
 * Turns a big-endian shader blob into host-order microcode, vertex fetches and a sampler mask. The
 * reader follows the header's offsets to the shader-info block and the constant table, and checks
 * each range with Inside before reading it. Results gather in a local record, so the caller's
 * output is touched only after the whole blob has passed.
 */
#include "gpu/shader_cache/xenos_shader_blob.h"

namespace {

uint32_t Be32(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}
uint16_t Be16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }

// [at, at + length) inside [0, size), in 64 bits.
bool Inside(uint64_t at, uint64_t length, size_t size) { return at <= size && length <= size - at; }

// Larger counts are cut to this, not refused.
constexpr uint32_t kMaxConstantRecords = 256;
constexpr uint32_t kSamplerSet = 3;

}  // namespace

bool HasXenosBlobMagic(const uint8_t* b) { return b[0] == 0x10 && b[1] == 0x2A && b[2] == 0x11; }

uint64_t XenosBlobSize(const uint8_t* b) { return uint64_t{Be32(b + 4)} + Be32(b + 8); }

bool ReadXenosShaderBlob(const uint8_t* blob, size_t size, XenosShaderBlob* out) {
  // The minimum of 36 bytes covers the header fields read below, the last of which ends at +27.
  if (!blob || size < kXenosBlobMinSize || XenosBlobSize(blob) != size) return false;
  XenosShaderBlob r;
  r.pixel = (blob[3] & 1) == 0;
  const uint64_t data = Be32(blob + 4);
  // Shader-info block: microcode offset and size; for vertex shaders the
  // skip count, the fetch count and the words.
  const uint64_t info = Be32(blob + 24);
  // Pixel shaders need only the two microcode fields; vertex shaders also need the counts at +24
  // and +28, with the words starting at +36.
  if (!Inside(info, r.pixel ? 8 : 36, size)) return false;
  const uint64_t code_at = data + Be32(blob + info);
  const uint64_t words = Be32(blob + info + 4) / 4;
  // Must come before the resize: it bounds the word count by the blob's size, and so the
  // allocation too.
  if (!Inside(code_at, 4 * words, size)) return false;
  r.microcode.resize(words);
  for (uint64_t i = 0; i < words; ++i) r.microcode[i] = Be32(blob + code_at + 4 * i);
  if (!r.pixel) {
    const uint64_t skip = Be32(blob + info + 24);
    uint64_t count = Be32(blob + info + 28);
    if (count > kXenosBlobMaxFetches) count = kXenosBlobMaxFetches;
    // The skip counts four-byte words: with skip 3 the fetches start at info + 48.
    const uint64_t fetch_at = info + 36 + 4 * skip;
    if (count > 0 && !Inside(fetch_at, 4 * count, size)) return false;
    for (uint64_t i = 0; i < count; ++i) {
      const uint32_t w = Be32(blob + fetch_at + 4 * i);
      // For example, 0x00025007 gives usage 5, usage index 2 and instruction 7.
      r.vertex_fetches.push_back({(w >> 12) & 0xF, (w >> 16) & 0xF, w & 0xFFF});
    }
  }
  // Constant table: record count at +12, first record at +16 (from the table).
  const uint64_t table = uint64_t{Be32(blob + 16)} + 4;
  if (!Inside(table, 20, size)) return false;
  uint64_t records = Be32(blob + table + 12);
  if (records > kMaxConstantRecords) records = kMaxConstantRecords;
  const uint64_t first = table + Be32(blob + table + 16);
  if (records > 0 && !Inside(first, 20 * records, size)) return false;
  const uint32_t base = r.pixel ? 0 : 16;
  for (uint64_t i = 0; i < records; ++i) {
    const uint8_t* rec = blob + first + 20 * i;
    if (Be16(rec + 4) != kSamplerSet) continue;
    const uint32_t from = Be16(rec + 6);
    uint32_t to = from + Be16(rec + 8);
    // Keeps the highest shift at 16 + 15 = 31. A first register of 16 or more leaves the loop
    // below empty.
    if (to > 16) to = 16;
    for (uint32_t s = from; s < to; ++s) r.texture_mask |= 1u << (base + s);
  }
  // With a null out the call only validates the blob.
  if (out) *out = std::move(r);
  return true;
}
