/*
 * Turns the sampler bits of a fetch constant into an index in the renderer's sampler set.
 * GetSampler packs those bits into a key and answers known keys from a map; a new key has the
 * device create the described sampler for the next slot. The map and samplers live in the shared
 * renderer state.
 */
#include "gpu/draw/get_sampler.h"

#include <algorithm>

#include "gpu/renderer/renderer_state.h"
#include "gpu/renderer/video_device.h"

namespace {

uint32_t Bits(uint32_t v, uint32_t first, uint32_t count) { return v >> first & ((1u << count) - 1); }

// Address mode of each 3-bit clamp mode.
constexpr gfx::Address kAddressOfClamp[8] = {
    gfx::Address::Wrap,  gfx::Address::Mirror,     gfx::Address::Clamp,  gfx::Address::MirrorOnce,
    gfx::Address::Clamp, gfx::Address::MirrorOnce, gfx::Address::Border, gfx::Address::MirrorOnce};

gfx::Filter FilterOf(uint32_t field) { return field == 1 ? gfx::Filter::Linear : gfx::Filter::Point; }

}  // namespace

// Takes the same bits DescribeSampler reads, so equal keys mean equal descriptions; a field newly
// read there must join the key too.
uint32_t SamplerKey(const uint32_t w[6]) {
  return Bits(w[0], 10, 9) | Bits(w[3], 19, 6) << 9 | Bits(w[5], 0, 2) << 15 | Bits(w[3], 25, 3) << 17 |
         Bits(w[4], 12, 10) << 20;
}

gfx::SamplerDesc DescribeSampler(const uint32_t w[6]) {
  gfx::SamplerDesc d;
  d.mag = FilterOf(Bits(w[3], 19, 2));
  d.min = FilterOf(Bits(w[3], 21, 2));
  const uint32_t mip = Bits(w[3], 23, 2);
  d.mip = FilterOf(mip);
  d.u = kAddressOfClamp[Bits(w[0], 10, 3)];
  d.v = kAddressOfClamp[Bits(w[0], 13, 3)];
  d.w = kAddressOfClamp[Bits(w[0], 16, 3)];
  // The left shift puts the field's sign bit at bit 31 and the right shift spreads it: 0x3FF
  // becomes -1, a bias of -1/32.
  const int32_t bias = static_cast<int32_t>(Bits(w[4], 12, 10) << 22) >> 22;  // signed 10 bits
  d.lod_bias = std::clamp(static_cast<float>(bias) / 32.0f, -16.0f, 15.99f);
  d.min_lod = 0.0f;
  d.max_lod = mip == 2 ? 0.0f : D3D12_FLOAT32_MAX;
  const uint32_t a = Bits(w[3], 25, 3);
  // Fields 2 to 5 give 2, 4, 8 and 16.
  d.max_anisotropy = (a >= 2 && a <= 5) ? 1u << (a - 1) : 0;
  d.comparison = false;
  d.border = Bits(w[5], 0, 2) == 1 ? gfx::BorderColor::OpaqueWhite : gfx::BorderColor::TransparentBlack;
  return d;
}

uint32_t GetSampler(const uint32_t w[6]) {
  RendererState& r = Renderer();
  const uint32_t key = SamplerKey(w);
  const auto found = r.samplers.index_of_key.find(key);
  if (found != r.samplers.index_of_key.end()) return found->second;
  if (r.samplers.samplers.size() >= kMaxSamplers) return 0;
  gfx::Device* device = GetRenderDevice();
  if (!device) return 0;
  std::unique_ptr<gfx::Sampler> sampler = device->CreateSampler(DescribeSampler(w));
  if (!sampler) return 0;
  // The size before the push is the new slot, which keeps vector and set in step; the vector owns
  // the sampler.
  const uint32_t index = static_cast<uint32_t>(r.samplers.samplers.size());
  r.sets[SamplerSet]->SetSampler(index, sampler.get());
  r.samplers.samplers.push_back(std::move(sampler));
  r.samplers.index_of_key[key] = index;
  return index;
}
