// The texture cache's arithmetic: keys, candidates, skipped checks, view
// selectors and idle limits.
#include "gpu/textures/texture_rules.h"

#include <gtest/gtest.h>

namespace {

// Sets every bit the key should ignore and expects the same key, then flips bits it should keep
// and expects a different one.
TEST(TextureRules, KeyIgnoresSamplerFieldsOnly) {
  TextureFetchConstant a;
  a.words[0] = 2 | 2u << 22 | 1u << 31;
  a.words[1] = 6 | 2u << 6 | 0x00123000;
  a.words[2] = 63 | 63u << 13;
  a.words[3] = 0x688u << 1;
  TextureFetchConstant b = a;
  // Bits 10-21, exactly the gap in the mask of word 0.
  b.words[0] |= 0xFFFu << 10;   // clamp and border bits
  b.words[3] |= 0xFFFFu << 13;  // filters, anisotropy
  b.words[4] |= ~0x3C0u;        // everything but the highest mip level
  b.words[5] |= 0x1FF;
  // The one ignored bit of word 1; the list below probes its neighbours 10 and 12.
  b.words[1] |= 1u << 11;
  EXPECT_EQ(TextureKey(a), TextureKey(b));
  const struct {
    uint32_t word, bit;
  } kept[] = {{0, 0}, {0, 22}, {0, 31}, {1, 0}, {1, 6}, {1, 10}, {1, 12}, {2, 0}, {3, 1}, {4, 6}, {5, 9}, {5, 11}, {5, 12}};
  for (const auto& k : kept) {
    TextureFetchConstant c = a;
    // Flipping changes the word whether or not the bit was set in a.
    c.words[k.word] ^= 1u << k.bit;
    EXPECT_NE(TextureKey(a), TextureKey(c)) << k.word << " " << k.bit;
  }
}

TEST(TextureRules, CandidatesAndResolveViews) {
  TextureFetchFields f;
  f.type = 2;
  f.format = 6;
  f.tiled = true;
  f.mip_address = 0x1000;
  f.max_mip_level = 3;
  EXPECT_TRUE(IsDrawnCandidate(f));
  EXPECT_FALSE(TakesResolveView(f));
  // Without mips the same texture stops being a candidate and takes the resolve view instead: the
  // two answers are never both true.
  f.max_mip_level = 0;
  EXPECT_FALSE(IsDrawnCandidate(f));
  EXPECT_TRUE(TakesResolveView(f));
  // The mip level is still 0 here, so the format alone causes the refusal.
  for (uint32_t dxt : {18u, 19u, 20u}) {
    f.format = dxt;
    EXPECT_FALSE(TakesResolveView(f)) << dxt;
  }
  // Format 4 would be accepted, which leaves stacking as the only reason for the false answer.
  f.format = 4;
  f.stacked = true;
  EXPECT_FALSE(TakesResolveView(f));
  EXPECT_EQ(TextureHeap(f), 1u);
  f.stacked = false;
  f.dimension = kTextureCube;
  EXPECT_EQ(TextureHeap(f), 2u);
  f.dimension = kTexture3D;
  EXPECT_EQ(TextureHeap(f), 1u);
  f.dimension = kTexture1D;
  EXPECT_EQ(TextureHeap(f), 0u);
}

TEST(TextureRules, ViewSelectors) {
  // 0x688 holds 0, 1, 2, 3 in three-bit groups from the lowest bit up.
  const ViewSelectors identity = ViewSelectorsOf(0x688, false);
  EXPECT_EQ(identity.s[0], 0u);
  EXPECT_EQ(identity.s[1], 1u);
  EXPECT_EQ(identity.s[2], 2u);
  EXPECT_EQ(identity.s[3], 3u);
  const ViewSelectors swapped = ViewSelectorsOf(0x688, true);
  EXPECT_EQ(swapped.s[0], 2u);
  EXPECT_EQ(swapped.s[2], 0u);
  EXPECT_EQ(swapped.s[3], 3u);
  // 4 zero, 5 one, 6 and 7 zero.
  const ViewSelectors constants = ViewSelectorsOf(4 | 5 << 3 | 6 << 6 | 7u << 9, true);
  EXPECT_EQ(constants.s[0], 4u);
  EXPECT_EQ(constants.s[1], 5u);
  EXPECT_EQ(constants.s[2], 4u);
  EXPECT_EQ(constants.s[3], 4u);
}

TEST(TextureRules, FullCheckSkippedOnlyForStableTexturesOffTheirFrame) {
  // The first row passes every condition and the later ones move inputs across a bound. Slot 3 at
  // frame 10 gives 13, which is not a multiple of 8; at frame 13 it gives 16, so the full check is
  // due.
  struct Case {
    uint32_t changes;
    bool drawn;
    uint32_t size, unchanged;
    bool equal;
    uint32_t slot, frame;
    bool skip;
  } cases[] = {
      {0, false, 4096, 61, true, 3, 10, true},
      {0, false, 4096, 60, true, 3, 10, false},    // not yet stable
      {0, false, 4096, 61, false, 3, 10, false},   // fingerprint moved
      {0, false, 4096, 61, true, 3, 13, false},    // its frame in eight
      {0, true, 4096, 100, true, 3, 10, false},    // drawn by the game
      {1, false, 0x200000, 61, true, 3, 10, false},  // changed, not above 2 MiB
      {1, false, 0x200001, 61, true, 3, 10, true},
      {5, true, 0x400000, 61, true, 3, 10, false},
  };
  for (const Case& c : cases) {
    // Filled by position, so the order must follow the members of FullCheckInputs.
    FullCheckInputs in{c.changes, c.drawn, c.size, c.unchanged, c.equal, c.slot, c.frame};
    EXPECT_EQ(SkipFullCheck(in), c.skip) << c.changes << " " << c.size << " " << c.unchanged << " " << c.frame;
  }
}

TEST(TextureRules, IdleLimitsByHeapUse) {
  // Both sides of each bound are tried. A heap 0 of 64 slots has its upper bound at 56, so 57 is
  // the first count that gives 120.
  const struct {
    uint32_t heap, in_use, capacity, limit;
  } cases[] = {{0, 3585, 4096, 120}, {0, 3584, 4096, 1800}, {0, 2049, 4096, 1800}, {0, 2048, 4096, 0},
               {0, 57, 64, 120},     {1, 225, 256, 120},    {1, 224, 256, 1800},   {2, 129, 256, 1800},
               {2, 128, 256, 0}};
  for (const auto& c : cases)
    EXPECT_EQ(EvictionIdleLimit(c.heap, c.in_use, c.capacity), c.limit) << c.heap << " " << c.in_use;
}

TEST(TextureRules, DescriptionFields) {
  const uint64_t d = TextureDescription(7, 1, 18, 256, 128);
  EXPECT_EQ(d >> 40 & 0xFF, 7u);
  // Not masked, so this also shows that nothing lies above the dimension.
  EXPECT_EQ(d >> 48, 1u);
  EXPECT_EQ(d >> 32 & 0xFF, 18u);
  EXPECT_EQ(d >> 16 & 0xFFFF, 256u);
  EXPECT_EQ(d & 0xFFFF, 128u);
}

}  // namespace
