// The XPR2 picture decoder and maker against files of the tests' own XPR2
// writer: channel order through the byte orders and the swizzle, tiling,
// the DXT modes, edge blocks, scaling, and files that must give no picture.
#include "mods/xpr/xpr_picture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <map>
#include <random>

#include "tests/support/xpr_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;
using testkit::WriteXpr;
using testkit::XprShape;

Bytes RandomBytes(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes b(n);
  for (auto& v : b) v = static_cast<uint8_t>(rng());
  return b;
}

// Pixel (row i, column j) of a 512 x 512 picture.
std::array<uint8_t, 4> Pixel(const Bytes& p, uint32_t i, uint32_t j) {
  std::array<uint8_t, 4> v;
  std::memcpy(v.data(), &p[(size_t{i} * 512 + j) * 4], 4);
  return v;
}
using Rgba = std::array<uint8_t, 4>;

// A DXT1 block: end colours c0, c1 (5-6-5) and the sixteen 2-bit indices.
Bytes Dxt1Block(uint16_t c0, uint16_t c1, uint32_t indices) {
  return {uint8_t(c0), uint8_t(c0 >> 8), uint8_t(c1), uint8_t(c1 >> 8), uint8_t(indices),
          uint8_t(indices >> 8), uint8_t(indices >> 16), uint8_t(indices >> 24)};
}

// The 512 x 512 picture of one block repeated over a 4 x 4 texture.
Bytes DecodeOneBlock(uint32_t format, const Bytes& block) {
  XprShape s;
  s.format = format;
  s.width = s.height = 4;
  s.endian = 1;
  return mods::DecodeXprPicture(WriteXpr(s, block));
}
// Texel k of that block: the 4 x 4 texture is scaled by 128, so texel
// (r, c) is at picture pixel (128 r, 128 c).
Rgba BlockTexel(const Bytes& picture, int k) { return Pixel(picture, 128 * (k / 4), 128 * (k % 4)); }

TEST(XprPicture, DecodeOfMakeGivesThePictureBack) {
  const Bytes picture = RandomBytes(mods::kPictureBytes, 7);
  const Bytes file = mods::MakeXprPicture(picture);
  ASSERT_EQ(file.size(), mods::kXprPictureFileBytes);
  EXPECT_TRUE(mods::DecodeXprPicture(file) == picture);
}

TEST(XprPicture, MakeWritesTheFixedHeaderAndAbgrTexels) {
  Bytes picture(mods::kPictureBytes, 0);
  picture[0] = 1, picture[1] = 2, picture[2] = 3, picture[3] = 4;
  picture[4] = 0xA0, picture[5] = 0xB0, picture[6] = 0xC0, picture[7] = 0xD0;
  const Bytes file = mods::MakeXprPicture(picture);
  ASSERT_EQ(file.size(), 0x100060u);
  const uint8_t header[96] = {
      'X', 'P', 'R', '2', 0, 0, 0, 0x54, 0, 0x10, 0, 0, 0, 0, 0, 1,                      // 0
      'T', 'X', '2', 'D', 0, 0, 0, 0x20, 0, 0, 0, 0x34, 0, 0, 0, 0x18,                   // 16
      0, 0, 0, 0, 's', 't', 'r', 'N', 'a', 'm', 'e', 0, 0, 0, 0, 3,                      // 32
      0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,                                    // 48
      0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 0, 0, 0x04, 0, 0, 0x02, 0, 0, 0, 0x86,               // 64
      0, 0x3F, 0xE1, 0xFF, 0, 0, 0x0D, 0x10, 0, 0, 0, 0, 0, 0, 0x02, 0,                  // 80
  };
  EXPECT_EQ(std::memcmp(file.data(), header, 96), 0);
  const uint8_t texels[8] = {4, 3, 2, 1, 0xD0, 0xC0, 0xB0, 0xA0};
  EXPECT_EQ(std::memcmp(&file[96], texels, 8), 0);
}

TEST(XprPicture, ColourTexelsComeOutThroughEveryByteOrder) {
  // The writer stores the components x, y, z, w in each order; the decoder
  // undoes it (order 3 stores and reads them as they are).
  const Bytes picture = RandomBytes(mods::kPictureBytes, 11);
  for (uint32_t endian = 0; endian < 4; ++endian) {
    XprShape s;
    s.endian = endian;
    EXPECT_TRUE(mods::DecodeXprPicture(WriteXpr(s, picture)) == picture) << "order " << endian;
  }
}

TEST(XprPicture, StoredBytesAndTheSwizzleOfAConsoleA8R8G8B8File) {
  // A console A8R8G8B8 texture stores A R G B in order 2, read back with the
  // swizzle z, y, x, w.
  XprShape s;
  s.width = s.height = 1;
  s.endian = 0;
  s.swizzle = 2 | (1 << 3) | (0 << 6) | (3 << 9);
  Bytes file = WriteXpr(s, {0x44, 0x11, 0x22, 0x33});  // A=0x44 R=0x11 G=0x22 B=0x33 as stored
  file[79] = static_cast<uint8_t>((file[79] & 63) | (2 << 6));
  EXPECT_EQ(Pixel(mods::DecodeXprPicture(file), 0, 0), (Rgba{0x11, 0x22, 0x33, 0x44}));
  // Stored b0 b1 b2 b3 with the identity swizzle: order 2 gives b3 b2 b1 b0,
  // order 0 b0 b1 b2 b3.
  s.swizzle = 0x688;
  for (uint32_t endian : {0u, 2u}) {
    Bytes f = WriteXpr(s, {1, 2, 3, 4});
    f[79] = static_cast<uint8_t>((f[79] & 63) | (endian << 6));
    const Rgba want = endian == 2 ? Rgba{4, 3, 2, 1} : Rgba{1, 2, 3, 4};
    EXPECT_EQ(Pixel(mods::DecodeXprPicture(f), 0, 0), want) << "order " << endian;
  }
}

TEST(XprPicture, SwizzleSelectorsPickComponentsOneOrZero) {
  struct Case {
    uint32_t red, green, blue, alpha;
    Rgba want;
  } cases[] = {
      {3, 5, 4, 0, {0x40, 255, 0, 0x10}},     // w, one, zero, x
      {1, 1, 6, 7, {0x20, 0x20, 0, 0}},       // y, y, zero, zero
      {2, 3, 0, 5, {0x30, 0x40, 0x10, 255}},  // z, w, x, one
  };
  for (const Case& c : cases) {
    XprShape s;
    s.width = s.height = 1;
    s.swizzle = c.red | (c.green << 3) | (c.blue << 6) | (c.alpha << 9);
    EXPECT_EQ(Pixel(mods::DecodeXprPicture(WriteXpr(s, {0x10, 0x20, 0x30, 0x40})), 0, 0), c.want)
        << c.red << c.green << c.blue << c.alpha;
  }
  // DXT texels go through the same swizzle: a red block read as blue, green, red, alpha.
  XprShape s;
  s.format = 18;
  s.width = s.height = 4;
  s.swizzle = 2 | (1 << 3) | (0 << 6) | (3 << 9);
  EXPECT_EQ(Pixel(mods::DecodeXprPicture(WriteXpr(s, Dxt1Block(0xF800, 0, 0))), 0, 0),
            (Rgba{0, 0, 255, 255}));
}

TEST(XprPicture, TiledTexturesDecodeLikeTheirLinearSelves) {
  // Every unit of 256 rows, at widths of whole and partial tiles, for each
  // unit size: the writer tiles with the console's formula.
  for (uint32_t format : {6u, 18u, 20u}) {
    for (uint32_t width : {64u, 125u, 128u, 512u}) {
      XprShape s;
      s.format = format;
      s.width = format == 6 ? width : width * 4;
      s.height = format == 6 ? 256 : 1024;
      s.endian = 1;
      const Bytes units = RandomBytes(size_t{width} * 256 * testkit::XprUnitBytes(format), width + format);
      const Bytes linear = mods::DecodeXprPicture(WriteXpr(s, units));
      s.tiled = true;
      const Bytes tiled = mods::DecodeXprPicture(WriteXpr(s, units));
      ASSERT_EQ(linear.size(), mods::kPictureBytes);
      EXPECT_TRUE(tiled == linear) << "format " << format << " width " << width;
    }
  }
}

TEST(XprPicture, Dxt1EqualEndColoursUseThreeColoursAndATransparentFourth) {
  // Indices 0, 1, 2, 3 on the first four texels, then all 3.
  const uint32_t indices = 0 | (1 << 2) | (2 << 4) | (3 << 6) | 0xFFFFFF00u;
  const Bytes equal = DecodeOneBlock(18, Dxt1Block(0xF800, 0xF800, indices));
  EXPECT_EQ(BlockTexel(equal, 0), (Rgba{255, 0, 0, 255}));
  EXPECT_EQ(BlockTexel(equal, 1), (Rgba{255, 0, 0, 255}));
  EXPECT_EQ(BlockTexel(equal, 2), (Rgba{255, 0, 0, 255}));
  EXPECT_EQ(BlockTexel(equal, 3), (Rgba{0, 0, 0, 0}));
  EXPECT_EQ(BlockTexel(equal, 15), (Rgba{0, 0, 0, 0}));
  // c0 below c1: the midpoint (integer halves) and the transparent fourth.
  const Bytes below = DecodeOneBlock(18, Dxt1Block(0x0000, 0x07E0 | 0x001F, indices));
  EXPECT_EQ(BlockTexel(below, 2), (Rgba{0, 127, 127, 255}));
  EXPECT_EQ(BlockTexel(below, 3), (Rgba{0, 0, 0, 0}));
  // c0 above c1: thirds, rounded down, all opaque.
  const Bytes above = DecodeOneBlock(18, Dxt1Block(0xFFFF, 0x0000, indices));
  EXPECT_EQ(BlockTexel(above, 0), (Rgba{255, 255, 255, 255}));
  EXPECT_EQ(BlockTexel(above, 1), (Rgba{0, 0, 0, 255}));
  EXPECT_EQ(BlockTexel(above, 2), (Rgba{170, 170, 170, 255}));
  EXPECT_EQ(BlockTexel(above, 3), (Rgba{85, 85, 85, 255}));
  // 5- and 6-bit channels expand by v x 255 / 31 and v x 255 / 63.
  const Bytes odd = DecodeOneBlock(18, Dxt1Block((1 << 11) | (1 << 5) | 30, 0, 0));
  EXPECT_EQ(BlockTexel(odd, 0), (Rgba{8, 4, 246, 255}));
}

TEST(XprPicture, Dxt3AlphaNibblesLowFirst) {
  Bytes block(16, 0);
  for (int i = 0; i < 8; ++i) block[i] = static_cast<uint8_t>((2 * i) | ((2 * i + 1) << 4));
  const Bytes colour = Dxt1Block(0xFFFF, 0xFFFF, 0);  // four-colour mode even with c0 == c1
  std::memcpy(&block[8], colour.data(), 8);
  const Bytes p = DecodeOneBlock(19, block);
  for (int k = 0; k < 16; ++k) EXPECT_EQ(BlockTexel(p, k), (Rgba{255, 255, 255, uint8_t(17 * k)})) << k;
}

TEST(XprPicture, Dxt5AlphaInBothModes) {
  struct Case {
    uint8_t a0, a1;
    uint8_t want[8];
  } cases[] = {
      {200, 60, {200, 60, 180, 160, 140, 120, 100, 80}},  // six in between
      {60, 200, {60, 200, 88, 116, 144, 172, 0, 255}},    // four, then 0 and 255
  };
  for (const Case& c : cases) {
    Bytes block(16, 0);
    block[0] = c.a0;
    block[1] = c.a1;
    // Texel k takes index k mod 8.
    uint64_t bits = 0;
    for (int k = 0; k < 16; ++k) bits |= uint64_t(k % 8) << (3 * k);
    for (int i = 0; i < 6; ++i) block[2 + i] = static_cast<uint8_t>(bits >> (8 * i));
    const Bytes colour = Dxt1Block(0x0000, 0x0000, 0);
    std::memcpy(&block[8], colour.data(), 8);
    const Bytes p = DecodeOneBlock(20, block);
    for (int k = 0; k < 16; ++k) {
      EXPECT_EQ(BlockTexel(p, k), (Rgba{0, 0, 0, c.want[k % 8]})) << int(c.a0) << " texel " << k;
    }
  }
}

// A DXT1 texture whose block n has the end colour n + 1 on every texel.
Bytes NumberedBlocks(uint32_t count) {
  Bytes units;
  for (uint32_t n = 0; n < count; ++n) {
    const Bytes b = Dxt1Block(static_cast<uint16_t>(n + 1), 0, 0);
    units.insert(units.end(), b.begin(), b.end());
  }
  return units;
}

// Which numbered block a picture pixel shows (-1: none, a zero texel).
class BlockNumbers {
 public:
  explicit BlockNumbers(uint32_t count) {
    const Bytes p = DecodeNumbered(count);
    // The picture of a 1-row texture of `count` blocks holds every colour.
    for (uint32_t j = 0; j < 512; ++j) by_colour_[Key(Pixel(p, 0, j))] = int(count * 4 * j / 512 / 4);
  }
  int Of(const Rgba& pixel) const {
    if (pixel == Rgba{0, 0, 0, 0}) return -1;
    auto it = by_colour_.find(Key(pixel));
    return it == by_colour_.end() ? -2 : it->second;
  }

 private:
  static Bytes DecodeNumbered(uint32_t count) {
    XprShape s;
    s.format = 18;
    s.width = count * 4;
    s.height = 4;
    return mods::DecodeXprPicture(WriteXpr(s, NumberedBlocks(count)));
  }
  static uint32_t Key(const Rgba& p) { return p[0] << 24 | p[1] << 16 | p[2] << 8 | p[3]; }
  std::map<uint32_t, int> by_colour_;
};

TEST(XprPicture, A500By300Dxt1TextureScalesByNearestSampling) {
  XprShape s;
  s.format = 18;
  s.width = 500;
  s.height = 300;
  const BlockNumbers numbers(128);
  // Block numbers only up to 127 are told apart here: number the blocks by
  // (column + 128 x row) mod 128 against a second texture for the rows.
  const Bytes p = mods::DecodeXprPicture(WriteXpr(s, [] {
    Bytes units;
    for (uint32_t by = 0; by < 75; ++by) {
      for (uint32_t bx = 0; bx < 125; ++bx) {
        const Bytes b = Dxt1Block(static_cast<uint16_t>((bx + by) % 128 + 1), 0, 0);
        units.insert(units.end(), b.begin(), b.end());
      }
    }
    return units;
  }()));
  ASSERT_EQ(p.size(), mods::kPictureBytes);
  for (uint32_t i : {0u, 1u, 200u, 255u, 256u, 510u, 511u}) {
    for (uint32_t j : {0u, 3u, 100u, 333u, 509u, 511u}) {
      const uint32_t row = 300 * i / 512, column = 500 * j / 512;
      EXPECT_EQ(numbers.Of(Pixel(p, i, j)), int((column / 4 + row / 4) % 128)) << i << "," << j;
    }
  }
}

TEST(XprPicture, EdgeBlocksWriteOnlyTheirTexelsInside) {
  // 6 x 6 texels: the right and bottom blocks hang two texels over. Block n
  // of the 2 x 2 has colour n + 1; a texel written past the right edge would
  // land on the next row's left block.
  XprShape s;
  s.format = 18;
  s.width = s.height = 6;
  const BlockNumbers numbers(4);
  const Bytes p = mods::DecodeXprPicture(WriteXpr(s, NumberedBlocks(4)));
  ASSERT_EQ(p.size(), mods::kPictureBytes);
  for (uint32_t row = 0; row < 6; ++row) {
    for (uint32_t column = 0; column < 6; ++column) {
      // The first picture pixel that samples texel (row, column).
      const uint32_t i = (row * 512 + 5) / 6, j = (column * 512 + 5) / 6;
      ASSERT_EQ(6 * i / 512, row);
      EXPECT_EQ(numbers.Of(Pixel(p, i, j)), int((row / 4) * 2 + column / 4)) << row << "," << column;
    }
  }
}

TEST(XprPicture, TiledUnitsPastTheFileStayZero) {
  // A tiled 500 x 300 DXT1 texture reaches 95,216 bytes; a file with only
  // the 75,000 of rows x units x size is usable, and the units that lie
  // beyond its end come out as zero texels.
  XprShape s;
  s.format = 18;
  s.width = 500;
  s.height = 300;
  s.tiled = true;
  EXPECT_EQ(testkit::XprTiledReach(s), 95216u);
  Bytes file = WriteXpr(s, NumberedBlocks(125 * 75));
  file.resize(96 + 75000);
  const Bytes p = mods::DecodeXprPicture(file);
  ASSERT_EQ(p.size(), mods::kPictureBytes);
  int inside = 0, outside = 0;
  for (uint32_t by = 0; by < 75; ++by) {
    for (uint32_t bx = 0; bx < 125; ++bx) {
      // The picture pixel of the block's first texel.
      const uint32_t i = (by * 4 * 512 + 299) / 300, j = (bx * 4 * 512 + 499) / 500;
      const Rgba got = Pixel(p, i, j);
      if (testkit::XprTiledUnitOffset(bx, by, 125, 8) + 8 > 75000) {
        EXPECT_EQ(got, (Rgba{0, 0, 0, 0})) << bx << "," << by;
        ++outside;
      } else {
        EXPECT_NE(got, (Rgba{0, 0, 0, 0})) << bx << "," << by;
        ++inside;
      }
    }
  }
  EXPECT_GT(outside, 0);
  EXPECT_GT(inside, outside);
}

TEST(XprPicture, ReusedBuffersGiveWhatFreshOnesGive) {
  // The forms that write into a caller's buffer overwrite every byte of it:
  // a buffer left full of another picture's bytes comes out as a new one.
  XprShape tiled_dxt1;
  tiled_dxt1.format = 18;
  tiled_dxt1.width = 500;
  tiled_dxt1.height = 300;
  tiled_dxt1.tiled = true;
  Bytes cut = WriteXpr(tiled_dxt1, NumberedBlocks(125 * 75));
  cut.resize(96 + 75000);  // units past the end come out zero
  XprShape tiled_colour;
  tiled_colour.tiled = true;
  tiled_colour.endian = 2;
  XprShape dxt5;
  dxt5.format = 20;
  dxt5.width = 512;
  dxt5.height = 300;
  dxt5.tiled = true;
  XprShape swizzled;
  swizzled.swizzle = 0x0D1;
  const Bytes files[] = {
      cut,
      WriteXpr(tiled_colour, RandomBytes(mods::kPictureBytes, 11)),
      WriteXpr(dxt5, RandomBytes(128 * 75 * 16, 12)),
      WriteXpr(swizzled, RandomBytes(mods::kPictureBytes, 13)),
  };
  for (const Bytes& file : files) {
    Bytes reused(mods::kPictureBytes, 0xAB);
    ASSERT_TRUE(mods::DecodeXprPicture(file, reused));
    EXPECT_TRUE(reused == mods::DecodeXprPicture(file));
  }
  Bytes reused(mods::kPictureBytes, 0xAB);
  EXPECT_FALSE(mods::DecodeXprPicture(Bytes(95), reused));
  EXPECT_TRUE(reused.empty());

  // A short picture leaves the rest of the texels zero, whatever the
  // buffer held.
  const Bytes picture = RandomBytes(1001, 14);
  Bytes file(mods::kXprPictureFileBytes + 7, 0xCD);
  mods::MakeXprPicture(picture, file);
  EXPECT_TRUE(file == mods::MakeXprPicture(picture));
  EXPECT_EQ(file[96 + 1000], 0);
  EXPECT_EQ(file.back(), 0);
}

TEST(XprPicture, UnusableFilesGiveNoPicture) {
  const Bytes good = WriteXpr(XprShape{}, RandomBytes(mods::kPictureBytes, 3));
  ASSERT_FALSE(mods::DecodeXprPicture(good).empty());
  struct Case {
    const char* what;
    Bytes file;
  } cases[] = {
      {"empty", {}},
      {"95 bytes", Bytes(good.begin(), good.begin() + 95)},
      {"the header only", Bytes(good.begin(), good.begin() + 96)},
      {"one texel byte short", Bytes(good.begin(), good.end() - 1)},
  };
  for (const Case& c : cases) EXPECT_TRUE(mods::DecodeXprPicture(c.file).empty()) << c.what;
  struct Shape {
    const char* what;
    XprShape shape;
    uint32_t header_length;  // written over the header's own
  } shapes[] = {
      {"magic XPR1", [] { XprShape s; s.magic = "XPR1"; return s; }(), 84},
      {"format 7", [] { XprShape s; s.format = 7; return s; }(), 84},
      {"format 0", [] { XprShape s; s.format = 0; return s; }(), 84},
      {"format 21", [] { XprShape s; s.format = 21; return s; }(), 84},
      {"header length near 2^32", XprShape{}, 0xFFFFFFF8u},
      {"header length past the texels", XprShape{}, 88},
  };
  for (const Shape& c : shapes) {
    Bytes file = WriteXpr(c.shape, RandomBytes(mods::kPictureBytes, 5));
    for (int i = 0; i < 4; ++i) file[4 + i] = static_cast<uint8_t>(c.header_length >> (24 - 8 * i));
    EXPECT_TRUE(mods::DecodeXprPicture(file).empty()) << c.what;
  }
}

}  // namespace
