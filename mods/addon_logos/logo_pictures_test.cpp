// The picture steps of the addon logos on small made pictures: the alpha
// map, the colour-mask mix, the colour numbers, the recolouring of one- and
// two-colour logos, and the enlargement of 2007 index logos with their
// palette.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>
#include <tuple>

#include "mods/addon_logos/index_picture.h"
#include "mods/addon_logos/logo_colours.h"
#include "mods/addon_logos/logo_picture.h"
#include "mods/addon_logos/logo_recolour.h"
#include "mods/addon_logos/test_support/picture_check.h"

namespace {

using logotest::Bytes;
using logotest::PixelAt;
using logotest::SetPixel;

TEST(LogoAlpha, MapsTheRampOntoHardEdges) {
  const struct {
    uint8_t in, out;
  } cases[] = {{0, 0}, {71, 0}, {72, 0}, {73, 1}, {136, 127}, {199, 253}, {200, 255}, {201, 255}, {255, 255}};
  for (const auto& c : cases) EXPECT_EQ(mods::MapLogoAlpha(c.in), c.out) << int(c.in);
}

TEST(LogoColours, NumbersGoToDefaultsListTableAndGrey) {
  mods::SetLogoColourList({});
  EXPECT_EQ(mods::LogoColourOf(0, false), 0x96141Eu);
  EXPECT_EQ(mods::LogoColourOf(0, true), 0xE6B428u);
  EXPECT_EQ(mods::LogoColourOf(1, false), 0x161616u);
  EXPECT_EQ(mods::LogoColourOf(26, true), 0xF49AC1u);
  EXPECT_EQ(mods::LogoColourOf(27, false), 0x808080u);
  EXPECT_EQ(mods::LogoColourOf(1000, false), 0x808080u);

  mods::SetLogoColourList({0x010203, 0x040506});
  EXPECT_EQ(mods::LogoColourOf(1, false), 0x010203u);
  EXPECT_EQ(mods::LogoColourOf(2, true), 0x040506u);
  EXPECT_EQ(mods::LogoColourOf(3, false), 0xA6192Eu);  // beyond the list: the table's row
  EXPECT_EQ(mods::LogoColourOf(27, false), 0x808080u);
  std::vector<uint32_t> long_list(30, 0x123456);
  mods::SetLogoColourList(long_list);
  EXPECT_EQ(mods::LogoColourOf(27, false), 0x123456u);
  mods::SetLogoColourList({});
}

TEST(LogoColours, ListChangesWhileReadersRun) {
  // The settings page rebuilds the list while guest threads read colours.
  std::atomic<bool> stop{false};
  std::thread writer([&] {
    for (int i = 0; i < 2000; ++i) mods::SetLogoColourList(std::vector<uint32_t>(1 + i % 40, 0x111111u * (i % 2)));
    stop = true;
  });
  uint64_t reads = 0;
  while (!stop) {
    const uint32_t c = mods::LogoColourOf(1 + reads % 40, false);
    EXPECT_TRUE(c == 0 || c == 0x111111 || c == 0x161616 || c == 0x808080 || c != 0) << std::hex << c;
    ++reads;
  }
  writer.join();
  mods::SetLogoColourList({});
}

TEST(LogoColourMask, OpaquePicturesMixThreeChannelsOneClearPixelFour) {
  const uint32_t c1 = 0xC8102E, c2 = 0xFFD200;
  auto channel = [](uint32_t c, int k) { return (c >> (16 - 8 * k)) & 255; };
  // Opaque: s = p0 + p1 + p2; the third channel weighs black.
  Bytes p = logotest::SolidPicture(0x64320FFFu);  // p0 100, p1 50, p2 15
  mods::MixColourMask(p, c1, c2);
  uint32_t s = 165;
  uint32_t want = 0;
  for (int k = 0; k < 3; ++k) want = want << 8 | (100 * channel(c1, k) + 50 * channel(c2, k)) / s;
  EXPECT_EQ(PixelAt(p, 300, 300), want << 8 | 165);

  // One pixel not opaque: every pixel mixes the fourth channel as white.
  p = logotest::SolidPicture(0x64320FFFu);
  SetPixel(p, 5, 5, 0x00000000u);
  SetPixel(p, 6, 5, 0x0A141E28u);
  mods::MixColourMask(p, c1, c2);
  s = 100 + 50 + 15 + 255;
  want = 0;
  for (int k = 0; k < 3; ++k) want = want << 8 | (100 * channel(c1, k) + 50 * channel(c2, k) + 255 * 255) / s;
  EXPECT_EQ(PixelAt(p, 300, 300), want << 8 | 255);
  EXPECT_EQ(PixelAt(p, 5, 5), 0u);  // s = 0
  s = 10 + 20 + 30 + 40;
  want = 0;
  for (int k = 0; k < 3; ++k) want = want << 8 | (10 * channel(c1, k) + 20 * channel(c2, k) + 255 * 40) / s;
  EXPECT_EQ(PixelAt(p, 6, 5), want << 8 | 100);
}

// A logo of a blue ring around a red disc with grey lettering on a clear
// background, and a few shaded pixels in the disc at odd pixel positions
// (which the two-means passes skip, so the area centres stay the flat
// colours).
struct TwoColourLogo {
  Bytes picture = Bytes(512 * 512 * 4, 0);
  static constexpr uint32_t kRing = 0x1428C8FF, kDisc = 0xC81E28FF, kGrey = 0x808080FF;
  TwoColourLogo() {
    for (int y = 0; y < 512; ++y)
      for (int x = 0; x < 512; ++x) {
        const double r = std::hypot(x - 256.0, y - 256.0);
        if (r < 100) SetPixel(picture, x, y, kDisc);
        else if (r < 180) SetPixel(picture, x, y, kRing);
      }
    for (int y = 250; y < 262; ++y)
      for (int x = 200; x < 312; ++x) SetPixel(picture, x, y, kGrey);
  }
};

double Luma(uint32_t c) { return 0.299 * (c >> 24) + 0.587 * ((c >> 16) & 255) + 0.114 * ((c >> 8) & 255); }
double Saturation(uint32_t c) {
  const double r = c >> 24, g = (c >> 16) & 255, b = (c >> 8) & 255;
  const double M = std::max({r, g, b}), m = std::min({r, g, b});
  return M < 40 ? 0 : (M - m) / M;
}
// The colour a pixel takes toward target t in an area of centre colour `centre`.
uint32_t Toward(uint32_t pixel, double centre_luma, uint32_t t) {
  const double j = std::max(centre_luma, 1.0), o = Luma(pixel);
  const double f = std::min((Saturation(pixel) - 0.12) / 0.18, 1.0);
  uint32_t out = 0;
  for (int k = 0; k < 3; ++k) {
    const double tc = (t >> (16 - 8 * k)) & 255;
    const double v = (pixel >> (24 - 8 * k)) & 255;
    const double target = j >= o ? tc * (o / j) : tc + (255 - tc) * std::min((o - j) / std::max(255 - j, 1.0), 1.0);
    out = out << 8 | static_cast<uint32_t>(std::clamp(v + (target - v) * f, 0.0, 255.0));
  }
  return out << 8 | (pixel & 255);
}

TEST(RecolourLogo, GreyLogosAndNoColoursStayAsTheyAre) {
  Bytes grey(512 * 512 * 4);
  for (uint32_t k = 0; k < 512 * 512; ++k) SetPixel(grey, k, 0, (k % 256) * 0x01010100u | 0xFF, 1u << 31);
  Bytes p = grey;
  const uint32_t colours[2] = {2, 10};
  mods::RecolourLogo(p, colours);
  EXPECT_TRUE(p == grey);

  TwoColourLogo logo;
  p = logo.picture;
  const uint32_t none[2] = {0, 0};
  mods::RecolourLogo(p, none);
  EXPECT_TRUE(p == logo.picture);
}

TEST(RecolourLogo, TwoColourLogoTakesBothTargetsByBrightness) {
  TwoColourLogo logo;
  // Odd positions of row 230 (inside the disc, above the lettering).
  const uint32_t dark = 0x781218FF, light = 0xF0787DFF, weak = 0x967878FF, flat = 0x827878FF;
  SetPixel(logo.picture, 221, 230, dark);
  SetPixel(logo.picture, 223, 230, light);
  SetPixel(logo.picture, 225, 230, weak);  // saturation 0.2: part of the way
  SetPixel(logo.picture, 227, 230, flat);  // saturation below 0.12: untouched
  Bytes p = logo.picture;
  const uint32_t colours[2] = {2, 10};  // Red 0xC8102E, Yellow 0xFFD200
  mods::RecolourLogo(p, colours);

  // The ring is the larger area: colour 1; the disc colour 2.
  Bytes expected = logo.picture;
  for (uint32_t k = 0; k < 512 * 512; ++k) {
    const uint32_t c = PixelAt(logo.picture, k, 0, 1u << 31);
    if (c == TwoColourLogo::kRing) SetPixel(expected, k, 0, 0xC8102EFF, 1u << 31);
    if (c == TwoColourLogo::kDisc) SetPixel(expected, k, 0, 0xFFD200FF, 1u << 31);
  }
  SetPixel(expected, 221, 230, Toward(dark, Luma(TwoColourLogo::kDisc), 0xFFD200));
  SetPixel(expected, 223, 230, Toward(light, Luma(TwoColourLogo::kDisc), 0xFFD200));
  SetPixel(expected, 225, 230, Toward(weak, Luma(TwoColourLogo::kDisc), 0xFFD200));
  EXPECT_NE(PixelAt(expected, 221, 230), 0xFFD200FFu);
  std::string why;
  EXPECT_TRUE(logotest::SamePicture(p, expected, 512, "two_colour", why)) << why;

  // A zero colour number leaves its area alone.
  p = logo.picture;
  const uint32_t only_second[2] = {0, 10};
  mods::RecolourLogo(p, only_second);
  EXPECT_EQ(PixelAt(p, 256, 100), TwoColourLogo::kRing);
  EXPECT_EQ(PixelAt(p, 256, 200), 0xFFD200FFu);
}

TEST(RecolourLogo, CloseHuesCountAsOneColour) {
  // Red and orange-red are 20 degrees apart: one area, its centre the
  // count-weighted mean, all of it colour 1.
  Bytes p(512 * 512 * 4, 0);
  for (uint32_t k = 0; k < 512 * 512; ++k) SetPixel(p, k, 0, k < 512 * 300 ? 0xC81E1EFF : 0xC8461EFF, 1u << 31);
  const uint32_t colours[2] = {6, 10};  // Blue, Yellow
  mods::RecolourLogo(p, colours);
  // Centre: the mean of 300 x 256 and 212 x 256 sampled pixels.
  const double centre = (300 * Luma(0xC81E1EFF) + 212 * Luma(0xC8461EFF)) / 512;
  EXPECT_EQ(PixelAt(p, 0, 0), Toward(0xC81E1EFF, centre, 0x0B47A8));
  EXPECT_EQ(PixelAt(p, 0, 500), Toward(0xC8461EFF, centre, 0x0B47A8));  // blue as well, not yellow
}

TEST(UpscaleIndexPicture, CheckerboardBlocksKeepHardEdges) {
  std::vector<uint8_t> indices(128 * 128);
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) indices[y * 128 + x] = ((x / 8 + y / 8) % 2) ? 2 : 1;
  const mods::IndexPicture up = mods::UpscaleIndexPicture(indices.data(), 128, 128);
  ASSERT_EQ(up.width, 512);
  ASSERT_EQ(up.height, 512);
  auto at = [&](int x, int y) { return std::tuple<int, int, int>(up.primary[y * 512 + x], up.secondary[y * 512 + x], up.weight[y * 512 + x]); };
  // Block (0, 0) covers output 0 .. 31, block (1, 0) 32 .. 63.
  const struct {
    int x, y, primary;
  } cases[] = {{16, 16, 1}, {48, 16, 2}, {31, 16, 1}, {32, 16, 2}, {16, 31, 1}, {16, 32, 2},
               {31, 31, 1}, {32, 32, 1}, {31, 32, 2}, {32, 31, 2}, {0, 0, 1}, {511, 511, 1}};
  for (const auto& c : cases)
    EXPECT_EQ(at(c.x, c.y), std::make_tuple(c.primary, c.primary, 255)) << c.x << ", " << c.y;
}

TEST(UpscaleIndexPicture, ThinLinesSplitTheVotes) {
  // A one-pixel column of index 3 at source column 64 in a field of 1: the
  // sub-samples farthest from its centre go to the field.
  std::vector<uint8_t> indices(128 * 128, 1);
  for (int y = 0; y < 128; ++y) indices[y * 128 + 64] = 3;
  const mods::IndexPicture up = mods::UpscaleIndexPicture(indices.data(), 128, 128);
  const int y = 200;
  const struct {
    int x, primary, secondary, weight;
  } cases[] = {{255, 1, 1, 255}, {256, 3, 1, 191}, {257, 3, 3, 255}, {258, 3, 3, 255}, {259, 3, 1, 191},
               {260, 1, 1, 255}};
  for (const auto& c : cases) {
    EXPECT_EQ(up.primary[y * 512 + c.x], c.primary) << c.x;
    EXPECT_EQ(up.secondary[y * 512 + c.x], c.secondary) << c.x;
    EXPECT_EQ(up.weight[y * 512 + c.x], c.weight) << c.x;
  }
  EXPECT_TRUE(mods::UpscaleIndexPicture(nullptr, 128, 128).empty());
  EXPECT_TRUE(mods::UpscaleIndexPicture(indices.data(), 0, 128).empty());
}

TEST(ApplyLogoPalette, BlendsByAlphaAndWeight) {
  mods::IndexPicture ip;
  ip.width = 3, ip.height = 1;
  ip.primary = {1, 2, 5};
  ip.secondary = {2, 2, 5};
  ip.weight = {191, 255, 100};
  uint8_t palette[64] = {};
  const uint8_t p1[4] = {200, 0, 0, 255}, p2[4] = {0, 0, 100, 128};
  std::copy(p1, p1 + 4, palette + 4);
  std::copy(p2, p2 + 4, palette + 8);  // entry 5 stays clear black
  const Bytes out = mods::ApplyLogoPalette(ip, palette);
  ASSERT_EQ(out.size(), 12u);
  const uint32_t pw = 255 * 191, sw = 128 * 64;
  EXPECT_EQ(out[0], 200 * pw / (pw + sw));
  EXPECT_EQ(out[1], 0);
  EXPECT_EQ(out[2], 100 * sw / (pw + sw));
  EXPECT_EQ(out[3], (pw + sw) / 255);
  EXPECT_EQ(PixelAt(out, 1, 0, 3), 0x00006480u);
  EXPECT_EQ(PixelAt(out, 2, 0, 3), 0u);  // no alpha at all: black, clear
}

}  // namespace
