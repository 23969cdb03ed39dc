// Samplers of texture fetch constants on the renderer's device: the key,
// the description and the cache with its limit.
#include "gpu/draw/get_sampler.h"

#include "gpu/renderer/renderer_state.h"
#include "tests/support/renderer_fixture.h"

namespace {

// A fetch constant with the given clamp modes (x, y, z), filter and
// anisotropy fields of w3 and the LOD bias field of w4.
struct Fetch {
  uint32_t w[6] = {};
  Fetch(uint32_t clamp_x, uint32_t clamp_y, uint32_t clamp_z, uint32_t filters = 0, uint32_t aniso = 0,
        uint32_t bias = 0, uint32_t border = 0) {
    w[0] = clamp_x << 10 | clamp_y << 13 | clamp_z << 16;
    w[3] = filters << 19 | aniso << 25;
    w[4] = (bias & 0x3FF) << 12;
    w[5] = border;
  }
};

TEST(SamplerDescription, FieldsOfTheFetchConstant) {
  Fetch f(0, 1, 6, /*mag 1, min 1, mip 2*/ 1 | 1 << 2 | 2 << 4, 3, 0x3FF, 1);
  gfx::SamplerDesc d = DescribeSampler(f.w);
  EXPECT_EQ(d.u, gfx::Address::Wrap);
  EXPECT_EQ(d.v, gfx::Address::Mirror);
  EXPECT_EQ(d.w, gfx::Address::Border);
  EXPECT_EQ(d.mag, gfx::Filter::Linear);
  EXPECT_EQ(d.min, gfx::Filter::Linear);
  EXPECT_EQ(d.mip, gfx::Filter::Point);
  EXPECT_EQ(d.max_lod, 0.0f) << "mip field 2: the top level only";
  EXPECT_FLOAT_EQ(d.lod_bias, -1.0f / 32);
  EXPECT_EQ(d.max_anisotropy, 4u);
  EXPECT_EQ(d.border, gfx::BorderColor::OpaqueWhite);
  // The table of clamp modes, the clamps of the bias and the anisotropy range.
  const gfx::Address modes[8] = {gfx::Address::Wrap,  gfx::Address::Mirror,     gfx::Address::Clamp,
                                 gfx::Address::MirrorOnce, gfx::Address::Clamp, gfx::Address::MirrorOnce,
                                 gfx::Address::Border, gfx::Address::MirrorOnce};
  for (uint32_t m = 0; m < 8; ++m) EXPECT_EQ(DescribeSampler(Fetch(m, 0, 0).w).u, modes[m]) << m;
  EXPECT_FLOAT_EQ(DescribeSampler(Fetch(0, 0, 0, 0, 0, 0x1FF).w).lod_bias, 15.96875f);
  EXPECT_FLOAT_EQ(DescribeSampler(Fetch(0, 0, 0, 0, 0, 0x200).w).lod_bias, -16.0f);
  EXPECT_EQ(DescribeSampler(Fetch(0, 0, 0, 0, 1).w).max_anisotropy, 0u);
  EXPECT_EQ(DescribeSampler(Fetch(0, 0, 0, 0, 5).w).max_anisotropy, 16u);
  EXPECT_EQ(DescribeSampler(Fetch(0, 0, 0, 0, 6).w).max_anisotropy, 0u);
  EXPECT_EQ(DescribeSampler(Fetch(0, 0, 0).w).border, gfx::BorderColor::TransparentBlack);
  EXPECT_EQ(DescribeSampler(Fetch(0, 0, 0).w).max_lod, D3D12_FLOAT32_MAX);
}

TEST(SamplerDescription, KeyTakesOnlyItsFields) {
  Fetch a(2, 3, 4, 0x2A, 4, 0x155, 2);
  EXPECT_EQ(SamplerKey(a.w), 2u | 3u << 3 | 4u << 6 | 0x2Au << 9 | 2u << 15 | 4u << 17 | 0x155u << 20);
  Fetch b = a;
  b.w[0] |= 0x3FF | 0xFFF80000u;  // type, address and other fields
  b.w[1] = b.w[2] = 0xFFFFFFFF;
  b.w[3] |= 0x7FFFF | 0xF0000000u;
  b.w[4] |= 0xFFF | 0xFFC00000u;
  b.w[5] |= 0xFFFFFFFC;
  EXPECT_EQ(SamplerKey(b.w), SamplerKey(a.w));
}

class Samplers : public testkit::RendererFixture {};

TEST_F(Samplers, OneIndexPerKeyUpToTheSetsSize) {
  RendererState& r = Renderer();
  ASSERT_EQ(r.samplers.samplers.size(), 1u) << "the default sampler";
  Fetch first(2, 2, 2, 1 | 1 << 2, 0, 0);
  const uint32_t index = GetSampler(first.w);
  EXPECT_EQ(index, 1u);
  EXPECT_EQ(r.sets[SamplerSet]->WrittenAt(1), r.samplers.samplers[1].get());
  Fetch same = first;
  same.w[1] = 0x12345678;  // outside the key
  EXPECT_EQ(GetSampler(same.w), index);
  // New keys take 2 .. 255; then every new key answers the default sampler.
  for (uint32_t bias = 1; bias < 255; ++bias) {
    Fetch f(2, 2, 2, 1 | 1 << 2, 0, bias);
    EXPECT_EQ(GetSampler(f.w), bias + 1);
  }
  ASSERT_EQ(r.samplers.samplers.size(), kMaxSamplers);
  Fetch late(0, 0, 0, 0, 0, 300);
  EXPECT_EQ(GetSampler(late.w), 0u);
  EXPECT_EQ(r.samplers.index_of_key.count(SamplerKey(late.w)), 0u) << "not remembered";
  EXPECT_EQ(GetSampler(first.w), index) << "known keys still answer";
}

}  // namespace
