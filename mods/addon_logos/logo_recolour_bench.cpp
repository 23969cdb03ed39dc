// Recolouring a 512 x 512 two-colour logo beside decoding the same picture
// from a DXT5 file (the step that comes before it for the game's own
// logos), in the same run; goal: within 4 times the decode. The 2007 logos'
// enlargement, made once per logo and kept, is reported beside them.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "mods/addon_logos/index_picture.h"
#include "mods/addon_logos/logo_recolour.h"
#include "mods/xpr/xpr_picture.h"
#include "tests/support/xpr_writer.h"

namespace {

// A red disc in a blue ring with grey lettering, as 4 x 4 DXT5 blocks of one
// colour each (the colour at the block's centre), tiled as the game's are.
uint16_t Colour565(double x, double y) {
  const double r = std::hypot(x - 256, y - 256);
  if (y >= 250 && y < 262 && x >= 200 && x < 312) return 0x8410;
  if (r < 100) return 0xC8E5;  // red
  if (r < 180) return 0x1159;  // blue
  return 0;
}

std::vector<uint8_t> TwoColourDxt5() {
  testkit::XprShape s;
  s.format = 20;
  s.tiled = true;
  std::vector<uint8_t> units;
  for (int by = 0; by < 128; ++by)
    for (int bx = 0; bx < 128; ++bx) {
      const uint16_t c = Colour565(bx * 4 + 2, by * 4 + 2);
      const uint8_t alpha = c ? 255 : 0;
      const uint8_t block[16] = {alpha, alpha, 0, 0, 0, 0, 0, 0, uint8_t(c), uint8_t(c >> 8), uint8_t(c), uint8_t(c >> 8), 0, 0, 0, 0};
      units.insert(units.end(), block, block + 16);
    }
  return testkit::WriteXpr(s, units);
}

void BM_DecodeDxt5Logo(benchmark::State& state) {
  const std::vector<uint8_t> file = TwoColourDxt5();
  for (auto _ : state) {
    std::vector<uint8_t> picture = mods::DecodeXprPicture(file);
    benchmark::DoNotOptimize(picture.data());
  }
}
BENCHMARK(BM_DecodeDxt5Logo)->Unit(benchmark::kMicrosecond);

// The picture is copied back before each recolouring (RecolourLogo works in
// place); the copy is a small part of the time.
void BM_RecolourLogo(benchmark::State& state) {
  const std::vector<uint8_t> logo = mods::DecodeXprPicture(TwoColourDxt5());
  const uint32_t colours[2] = {2, 10};
  std::vector<uint8_t> picture;
  for (auto _ : state) {
    picture = logo;
    mods::RecolourLogo(picture, colours);
    benchmark::DoNotOptimize(picture.data());
  }
}
BENCHMARK(BM_RecolourLogo)->Unit(benchmark::kMicrosecond);

void BM_UpscaleIndexPicture(benchmark::State& state) {
  std::vector<uint8_t> indices(128 * 128);
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) {
      const double r = std::hypot(x - 64.0, y - 64.0);
      indices[y * 128 + x] = r < 25 ? 3 : r < 45 ? 4 : (y > 60 && y < 66) ? 6 : 0;
    }
  for (auto _ : state) {
    mods::IndexPicture up = mods::UpscaleIndexPicture(indices.data(), 128, 128);
    benchmark::DoNotOptimize(up.primary.data());
  }
}
BENCHMARK(BM_UpscaleIndexPicture)->Unit(benchmark::kMillisecond);

}  // namespace
