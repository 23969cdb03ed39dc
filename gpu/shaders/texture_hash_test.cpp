/*
 * Checks which guest bytes influence the region fingerprint and the full texture hash. The
 * fingerprint tests change single bytes inside and between the samples. The texture tests rebuild
 * the expected digest by feeding the same level ranges to the hash library in the same order, or
 * flip a byte and expect a different result.
 */
#include "gpu/shaders/texture_hash.h"

#include <gtest/gtest.h>

#include "gpu/shaders/test_support/texture_fixtures.h"

#include "gpu/shaders/region_fingerprint.h"
#include "gpu/xxh3.h"

namespace {

constexpr uint32_t kBase = 0x02000000;

TEST(FingerprintRegion, TooSmallOrUnmappedGivesZero) {
  BufferPhysicalMemory memory(kBase, 8192);
  EXPECT_EQ(FingerprintRegion(memory, kBase, 63), 0u);
  EXPECT_NE(FingerprintRegion(memory, kBase, 64), 0u);
  // Only 4096 bytes remain after this start, so a region of 8192 cannot map.
  EXPECT_EQ(FingerprintRegion(memory, kBase + 4096, 8192), 0u);  // runs past the memory
  EXPECT_EQ(FingerprintRegion(memory, 0x10000, 64), 0u);
}

TEST(FingerprintRegion, SeesSampledBytesOnly) {
  BufferPhysicalMemory memory(kBase, 1 << 20);
  const uint32_t size = 1 << 20;
  const uint64_t clean = FingerprintRegion(memory, kBase, size);
  // Sample 1 starts at floor((size - 64) / 15).
  const uint32_t sample1 = (size - 64) / 15;
  // The last byte of sample 1: with a size of 1048576 the sample starts at 69900 and covers bytes
  // up to 69963.
  memory.at(kBase + sample1 + 63)[0] = 1;
  const uint64_t touched = FingerprintRegion(memory, kBase, size);
  EXPECT_NE(touched, clean);
  // Byte 69964 is the first after sample 1, and sample 2 starts only at 139801, so the fingerprint
  // must not move.
  memory.at(kBase + sample1 + 64)[0] = 1;  // between samples
  EXPECT_EQ(FingerprintRegion(memory, kBase, size), touched);
  // The last sample ends at the region's end.
  memory.at(kBase + size - 1)[0] = 1;
  EXPECT_NE(FingerprintRegion(memory, kBase, size), touched);
}

TEST(HashTextureData, HashesEachLevelOnceAndSkipsUnmappedOnes) {
  BufferPhysicalMemory memory(kBase, 1 << 20);
  for (size_t i = 0; i < memory.bytes().size(); ++i) memory.bytes()[i] = static_cast<uint8_t>(i * 31);
  // Sides of 64 put the tail start at level 2. Level 0 takes 16384 bytes and level 1 takes 4096,
  // so the tail lies at the mip address plus 4096.
  const TextureFetchFields f = texturetest::TiledMipped8888(kBase, kBase + 0x10000, true);
  TextureLayout layout = ComputeTextureLayout(f, *FindTextureFormat(6));
  ASSERT_EQ(layout.levels.size(), 7u);
  // Level 0, level 1 and the packed tail (levels 2 to 6 share one address).
  XXH3_state_t state;
  XXH3_64bits_reset(&state);
  XXH3_64bits_update(&state, memory.at(kBase), layout.levels[0].size);
  XXH3_64bits_update(&state, memory.at(layout.levels[1].address), layout.levels[1].size);
  XXH3_64bits_update(&state, memory.at(layout.levels[2].address), layout.levels[2].size);
  EXPECT_EQ(HashTextureData(memory, layout), XXH3_64bits_digest(&state));

  const uint64_t before = HashTextureData(memory, layout);
  // A byte in the shared tail must still count, even though the tail is hashed just once.
  memory.at(layout.levels[2].address)[100] ^= 1;
  EXPECT_NE(HashTextureData(memory, layout), before);

  // Level 2 is compared with this new address, still differs from it, and so is hashed as before.
  layout.levels[1].address = 0x7F000000;  // unmapped: skipped
  XXH3_64bits_reset(&state);
  XXH3_64bits_update(&state, memory.at(kBase), layout.levels[0].size);
  XXH3_64bits_update(&state, memory.at(layout.levels[2].address), layout.levels[2].size);
  EXPECT_EQ(HashTextureData(memory, layout), XXH3_64bits_digest(&state));
}

// A slice is 32 x 32 texels of 4 bytes, 4096 bytes, and a depth of 3 is stored as four slices.
TEST(HashTextureData, ThreeDTexturesHashEverySlice) {
  TextureFetchFields f;
  f.type = 2;
  f.format = 6;
  f.width = f.height = 32;
  f.depth = 3;
  f.tiled = true;
  f.pitch_field = 1;
  f.base_address = kBase;
  f.dimension = kTexture3D;
  const TextureLayout layout = ComputeTextureLayout(f, *FindTextureFormat(6));
  EXPECT_EQ(TextureLevelSpan(layout, layout.levels[0]), 4u * 4096);  // depth rounded up to 4
  BufferPhysicalMemory memory(kBase, 4 * 4096);
  const uint64_t before = HashTextureData(memory, layout);
  // This byte lies in the fourth slice, beyond the declared depth, yet inside the hashed span.
  memory.at(kBase + 3 * 4096)[5] = 1;
  EXPECT_NE(HashTextureData(memory, layout), before);
}

}  // namespace
