/*
 * Enlarges a palette-index picture and colours the result in a separate step. Indices cannot be
 * averaged like colours, so AxisTaps prepares source positions and weights for each axis, the
 * sub-samples of an output pixel vote for an index, and the two leading indices are kept with a
 * share. ApplyLogoPalette blends just those two colours, so another palette needs no new
 * enlargement.
 */
#include "mods/addon_logos/index_picture.h"

#include <array>
#include <cmath>

namespace mods {
namespace {

constexpr int kScale = 4;
constexpr int kSubSamples = 4;  // per axis

// The weight at distance d, which must not be negative: 2/3 at 0, 1/6 at 1 and nothing from 2 on,
// so four taps cover all that counts.
float BSpline(float d) {
  if (d < 1.0f) return (3.0f * d * d * d - 6.0f * d * d + 4.0f) / 6.0f;
  if (d < 2.0f) return (2.0f - d) * (2.0f - d) * (2.0f - d) / 6.0f;
  return 0.0f;
}

// The four source taps of every sub-sample position along one axis: the
// clamped source coordinate and its weight.
struct Taps {
  std::array<int, 4> at;
  std::array<float, 4> weight;
};
std::vector<Taps> AxisTaps(int source) {
  const int positions = source * kScale * kSubSamples;
  std::vector<Taps> taps(positions);
  for (int p = 0; p < positions; ++p) {
    // The sub-sample's centre, with source pixel centres at whole numbers. Position 0 gives 0.5 /
    // 16 - 0.5 = -0.47, so its taps are -2, -1, 0 and 1, clamped to 0, 0, 0 and 1.
    const float s = (p + 0.5f) / (kScale * kSubSamples) - 0.5f;
    const int first = static_cast<int>(std::floor(s)) - 1;
    for (int t = 0; t < 4; ++t) {
      const int c = first + t;
      taps[p].at[t] = c < 0 ? 0 : (c >= source ? source - 1 : c);
      // Measured from the unclamped coordinate: the edge pixel counts as repeated outwards, and
      // the four weights still add up to 1.
      taps[p].weight[t] = BSpline(std::fabs(s - static_cast<float>(c)));
    }
  }
  return taps;
}

}  // namespace

IndexPicture UpscaleIndexPicture(const uint8_t* indices, int32_t width, int32_t height) {
  IndexPicture out;
  if (indices == nullptr || width < 1 || height < 1 || width > 1024 || height > 1024) return out;
  const std::vector<Taps> xs = AxisTaps(width), ys = AxisTaps(height);
  out.width = width * kScale;
  out.height = height * kScale;
  const size_t n = static_cast<size_t>(out.width) * out.height;
  out.primary.resize(n);
  out.secondary.resize(n);
  out.weight.resize(n);
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) {
      std::array<uint32_t, kLogoPaletteEntries> votes{};
      for (int j = 0; j < kSubSamples; ++j) {
        const Taps& ty = ys[y * kSubSamples + j];
        for (int i = 0; i < kSubSamples; ++i) {
          const Taps& tx = xs[x * kSubSamples + i];
          std::array<float, kLogoPaletteEntries> bins{};
          for (int r = 0; r < 4; ++r) {
            const uint8_t* row = indices + static_cast<size_t>(ty.at[r]) * width;
            // The weight of a source pixel is the product of its two axis weights; the mask keeps
            // the index inside bins.
            for (int c = 0; c < 4; ++c) bins[row[tx.at[c]] & 15] += tx.weight[c] * ty.weight[r];
          }
          int best = 0;
          for (int b = 1; b < static_cast<int>(kLogoPaletteEntries); ++b)
            if (bins[b] > bins[best]) best = b;
          ++votes[best];
        }
      }
      int primary = 0;
      for (int b = 1; b < static_cast<int>(kLogoPaletteEntries); ++b)
        if (votes[b] > votes[primary]) primary = b;
      // Stays -1 when all 16 votes went to one index; the pixel then gets that index twice and
      // full weight.
      int secondary = -1;
      for (int b = 0; b < static_cast<int>(kLogoPaletteEntries); ++b)
        if (b != primary && votes[b] > 0 && (secondary < 0 || votes[b] > votes[secondary])) secondary = b;
      const size_t k = static_cast<size_t>(y) * out.width + x;
      out.primary[k] = static_cast<uint8_t>(primary);
      if (secondary < 0) {
        out.secondary[k] = static_cast<uint8_t>(primary);
        out.weight[k] = 255;
      } else {
        out.secondary[k] = static_cast<uint8_t>(secondary);
        // The share counts the two kept indices alone: 10 votes against 4, with 2 elsewhere, give
        // 255 * 10 / 14 = 182.
        out.weight[k] = static_cast<uint8_t>(255 * votes[primary] / (votes[primary] + votes[secondary]));
      }
    }
  }
  return out;
}

std::vector<uint8_t> ApplyLogoPalette(const IndexPicture& picture, const uint8_t palette[kLogoPaletteBytes]) {
  const size_t n = static_cast<size_t>(picture.width) * picture.height;
  // Planes shorter than width x height give an empty result instead of a read past their end.
  if (picture.primary.size() < n || picture.secondary.size() < n || picture.weight.size() < n) return {};
  std::vector<uint8_t> out(n * 4);
  for (size_t k = 0; k < n; ++k) {
    const uint8_t* p = palette + 4 * (picture.primary[k] & 15);
    const uint8_t* s = palette + 4 * (picture.secondary[k] & 15);
    const uint32_t w = picture.weight[k];
    // Colours count by alpha as well as by share, so a transparent entry does not tint an edge. An
    // opaque primary with w = 128 beside alpha 0 keeps its own colour and gets alpha 128.
    const uint32_t pw = p[3] * w, sw = s[3] * (255 - w);
    uint8_t* o = &out[4 * k];
    for (int c = 0; c < 3; ++c) o[c] = pw + sw > 0 ? static_cast<uint8_t>((pw * p[c] + sw * s[c]) / (pw + sw)) : 0;
    o[3] = static_cast<uint8_t>((pw + sw) / 255);
  }
  return out;
}

}  // namespace mods
