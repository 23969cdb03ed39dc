/*
 * Reduces register values and draw inputs to a cull mode, a depth bias and a twelve-word record,
 * then hashes that record into the pipeline key. ChoosePipeline has to run first, because
 * PipelineKeyOf reads nothing but the words it filled. Depth, stencil and colour-format values are
 * zeroed when their surface is not given, so leftovers in them cannot split one pipeline into
 * several keys. The blend lookups stand apart as plain table reads with no shared state.
 */
#include "gpu/pipelines/pipeline_state.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "gpu/xxh3.h"

namespace {

// D3D12_BLEND numbers.
enum : uint8_t {
  kZero = 1, kOne = 2, kSrcColor = 3, kInvSrcColor = 4, kSrcAlpha = 5, kInvSrcAlpha = 6, kDestAlpha = 7,
  kInvDestAlpha = 8, kDestColor = 9, kInvDestColor = 10, kSrcAlphaSat = 11, kBlendFactor = 14, kInvBlendFactor = 15,
};

// Xenos factors 0-16; 17-31 read as ONE.
constexpr uint8_t kColourFactors[17] = {kZero,        kOne,         kOne,          kOne,         kSrcColor,
                                        kInvSrcColor, kSrcAlpha,    kInvSrcAlpha,  kDestColor,   kInvDestColor,
                                        kDestAlpha,   kInvDestAlpha, kBlendFactor, kInvBlendFactor, kBlendFactor,
                                        kInvBlendFactor, kSrcAlphaSat};
// Direct3D 12 takes no colour factors in the alpha equation, so those entries become their alpha
// counterparts: Xenos 4 gives kSrcColor (3) in the colour table but kSrcAlpha (5) here.
constexpr uint8_t kAlphaFactors[17] = {kZero,        kOne,         kOne,          kOne,         kSrcAlpha,
                                       kInvSrcAlpha, kSrcAlpha,    kInvSrcAlpha,  kDestAlpha,   kInvDestAlpha,
                                       kDestAlpha,   kInvDestAlpha, kBlendFactor, kInvBlendFactor, kBlendFactor,
                                       kInvBlendFactor, kSrcAlphaSat};
// D3D12_BLEND_OP: ADD 1, SUBTRACT 2, REV_SUBTRACT 3, MIN 4, MAX 5; Xenos 5-7 read as ADD.
constexpr uint8_t kBlendOps[8] = {1, 2, 4, 5, 3, 1, 1, 1};

uint32_t FloatBits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  return u;
}

}  // namespace

uint32_t BlendFactorForColour(uint32_t xenos) { return xenos < 17 ? kColourFactors[xenos] : kOne; }
uint32_t BlendFactorForAlpha(uint32_t xenos) { return xenos < 17 ? kAlphaFactors[xenos] : kOne; }
uint32_t BlendOpOf(uint32_t xenos) { return kBlendOps[xenos & 7]; }

PipelineChoice ChoosePipeline(const PipelineRegisters& r, const PipelineInputs& in) {
  PipelineChoice c;
  const bool triangles = in.topology == 4 || in.topology == 5;
  const bool depth_enabled = in.depth && (r.depth_control & 2);
  if (triangles) {
    const uint32_t m = r.mode_control;
    const bool cull_front = m & 1, cull_back = m & 2, front_face = m & 4;
    if (cull_front != cull_back) {
      // Each true term swaps the culled side once. Cull back with front face 0 and both scales 1
      // leaves just the y term true, so the front is culled; y_scale -1 makes p false and culls
      // the back.
      const bool p = cull_front ^ front_face ^ (r.y_scale > 0) ^ (r.x_scale < 0);
      c.cull = p ? kCullFront : kCullBack;
    }
    const bool offset_front = m & (1u << 11), offset_back = m & (1u << 12);
    if (depth_enabled && (offset_front || offset_back)) {
      // With both offsets on, the front registers win unless front faces are culled.
      const bool back = offset_back && !(offset_front && !cull_front);
      const float scale = back ? r.back_scale : r.front_scale;
      const float offset = back ? r.back_offset : r.front_offset;
      // An infinity or NaN in either register drops the whole bias; converting such an offset to
      // an integer would be undefined.
      if (std::isfinite(scale) && std::isfinite(offset)) {
        const float clamped = offset < -1.0f ? -1.0f : (offset > 1.0f ? 1.0f : offset);
        // The factor is 2 to the 24th, so an offset of -0.5 becomes -8388608.
        c.constant_bias = static_cast<int32_t>(clamped * 16777216.0f);
        c.slope_bias = scale / 16.0f;
        c.biased = true;
        c.bias_offset = offset;
        c.bias_scale = scale;
      }
    }
  }
  const bool stencil = in.depth && (r.depth_control & 1);
  // The slope's bits fill the low half and the bias the high half. The biased flag and the raw
  // registers stay out of the record, so offsets 2.0 and 3.0, both clamped to 1, share a key.
  c.words[0] = uint64_t{FloatBits(c.slope_bias)} | uint64_t{static_cast<uint32_t>(c.constant_bias)} << 32;
  c.words[1] = in.vertex_key;
  c.words[2] = in.pixel_key;
  c.words[3] = in.topology;
  c.words[4] = r.blend_control;
  c.words[5] = r.colour_mask & 0xF;
  c.words[6] = in.depth ? r.depth_control : 0;
  c.words[7] = stencil ? (r.stencil_refs & 0xFFFFFF) : 0;
  c.words[8] = c.cull;
  c.words[9] = in.colour ? in.colour_format : 0;
  c.words[10] = in.depth ? in.depth_format : 0;
  c.words[11] = in.vertex_input_key;
  return c;
}

uint64_t PipelineKeyOf(const PipelineChoice& choice) {
  // On a little-endian host the words are the record's bytes already.
  if constexpr (std::endian::native == std::endian::little) return XXH3_64bits(choice.words.data(), 96);
  // Lowest byte first, which makes the hash equal to the little-endian one above.
  uint8_t record[96];
  for (size_t i = 0; i < 12; ++i)
    for (size_t b = 0; b < 8; ++b) record[8 * i + b] = static_cast<uint8_t>(choice.words[i] >> (8 * b));
  return XXH3_64bits(record, sizeof record);
}
