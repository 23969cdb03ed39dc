/*
 * Packs one draw's inputs into the shared constant block and byte-swaps groups of ALU constants
 * for upload. The block is zeroed before it is filled, so words without an input read as zero. The
 * two functions share no state and can be called in either order.
 */
#include "gpu/draw/draw_constants.h"

#include <bit>
#include <cfloat>
#include <cstring>

namespace {

constexpr uint32_t kSamplerWords = 96, kBooleans = 128, kAlphaThreshold = 132, kVertexElements = 136;
constexpr uint32_t kColourMin = 168, kColourMax = 172;

}  // namespace

void FillSharedConstants(const SharedConstantInputs& in, uint32_t out[kSharedConstantWords]) {
  std::memset(out, 0, kSharedConstantWords * 4);
  for (uint32_t i = 0; i < in.texture_count; ++i) {
    const DrawTexture& t = in.textures[i];
    // Fetch 32 would land in the next heap's 32 words, and heap 3 in the sampler words at 96.
    if (t.fetch >= 32 || t.heap >= 3) continue;
    out[t.heap * 32 + t.fetch] = t.slot;
    // Slot 7 of fetch 3 is stored in word 3 and, as 0x80000007, in word 35.
    if (t.heap == 0 && t.slot != 0) out[32 + t.fetch] = t.slot | 0x80000000u;
    out[kSamplerWords + t.fetch] = t.sampler;
  }
  out[kBooleans] = (in.booleans_low & 0xFFFF) | (in.booleans_high & 0xFFFF) << 16;
  out[kAlphaThreshold] = in.alpha_reference;
  if (in.element_words) std::memcpy(out + kVertexElements, in.element_words, 32 * 4);
  for (uint32_t c = 0; c < 4; ++c) {
    if (in.colour_edram_format_3) {
      out[kColourMin + c] = 0;
      out[kColourMax + c] = std::bit_cast<uint32_t>(c < 3 ? 31.875f : 1.0f);
    } else {
      out[kColourMin + c] = std::bit_cast<uint32_t>(-FLT_MAX);
      out[kColourMax + c] = std::bit_cast<uint32_t>(FLT_MAX);
    }
  }
}

void CopyConstantGroup(const uint32_t* big_endian_words, uint8_t* upload) {
  for (uint32_t i = 0; i < kConstantGroupBytes / 4; ++i) {
    const uint32_t v = __builtin_bswap32(big_endian_words[i]);
    std::memcpy(upload + 4 * i, &v, 4);
  }
}
