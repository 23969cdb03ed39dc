/*
 * Places hand-made texels in a small guest memory buffer and compares the decoded pictures with
 * colours worked out by hand. The layouts come from the real layout code, so the tests also depend
 * on its pitch and level rules. The last test goes through the file-writing path and checks the
 * count and the file name.
 */
#include "gpu/shaders/texture_dump.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "gpu/shaders/texture_addressing.h"
#include "tests/support/run_program.h"

namespace {

constexpr uint32_t kBase = 0x03000000;

// The pitch field counts units of 32 texels, so a width of 2 gives 1. The format lookup is
// dereferenced unchecked, so the format must be in the table.
TextureLayout Layout(uint32_t format, uint32_t w, uint32_t h, bool tiled, uint32_t endian) {
  TextureFetchFields f;
  f.type = 2;
  f.format = format;
  f.width = w;
  f.height = h;
  f.tiled = tiled;
  f.pitch_field = (w + 31) / 32;
  f.base_address = kBase;
  f.endian = endian;
  return ComputeTextureLayout(f, *FindTextureFormat(format));
}

TEST(TextureDump, EightBitTexelsBecomeOpaqueBgraPixels) {
  BufferPhysicalMemory memory(kBase, 1 << 16);
  const TextureLayout layout = Layout(6, 2, 1, true, 2);
  const uint8_t texel[4] = {0x00, 0x30, 0x20, 0x10};  // big-endian word, swapped by mode 2
  std::memcpy(memory.at(kBase) + Tiled2DOffset(1, 0, layout.levels[0].pitch, 4), texel, 4);
  std::vector<uint32_t> pixels;
  uint32_t w = 0, h = 0;
  ASSERT_TRUE(BuildTextureDumpPicture(memory, layout, layout.levels[0], pixels, w, h));
  EXPECT_EQ(w, 2u);
  EXPECT_EQ(h, 1u);
  // The texel's own fourth component is 0x00, so the 0xFF shows that alpha is forced to opaque.
  EXPECT_EQ(pixels[1], 0xFF102030u);  // red 0x10, green 0x20, blue 0x30
}

TEST(TextureDump, Dxt1BlocksUseTheirFourColourPalette) {
  BufferPhysicalMemory memory(kBase, 1 << 16);
  const TextureLayout layout = Layout(18, 4, 4, false, 0);
  uint8_t block[8] = {};
  const uint16_t c0 = 0xF800, c1 = 0x001F;  // red, blue
  std::memcpy(block, &c0, 2);
  std::memcpy(block + 2, &c1, 2);
  const uint32_t indices = 0b11100100;  // texels 0-3 use palette 0, 1, 2, 3
  std::memcpy(block + 4, &indices, 4);
  std::memcpy(memory.at(kBase), block, 8);
  std::vector<uint32_t> pixels;
  uint32_t w = 0, h = 0;
  ASSERT_TRUE(BuildTextureDumpPicture(memory, layout, layout.levels[0], pixels, w, h));
  ASSERT_EQ(w, 4u);
  EXPECT_EQ(pixels[0], 0xFFFF0000u);
  EXPECT_EQ(pixels[1], 0xFF0000FFu);
  // Two thirds red and one third blue: 2 * 255 / 3 = 170 = 0xAA and 255 / 3 = 85 = 0x55.
  EXPECT_EQ(pixels[2], 0xFFAA0055u);
  EXPECT_EQ(pixels[3], 0xFF5500AAu);
  EXPECT_EQ(pixels[4], 0xFFFF0000u);  // second row: index 0
}

TEST(TextureDump, WritesOneFilePerLevelNamedAfterIt) {
  testkit::TempFolder folder;
  BufferPhysicalMemory memory(kBase, 1 << 16);
  const TextureLayout layout = Layout(6, 8, 4, false, 0);
  // No mip address is set, so the layout has a single level and one file is expected.
  EXPECT_EQ(DumpTexture(memory, layout, 12, 34, folder.path().wstring()), 1u);
  EXPECT_TRUE(std::filesystem::exists(folder.path() / L"tex_34_0012_03000000_8x4_f6.bmp"));
  // Format 4 has a row in the format table, so its layout can be computed, but the picture builder
  // refuses it.
  const TextureLayout unsupported = Layout(4, 8, 4, false, 0);
  EXPECT_EQ(DumpTexture(memory, unsupported, 12, 34, folder.path().wstring()), 0u);
}

}  // namespace
