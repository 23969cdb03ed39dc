/*
 * Finds one or two dominant colours in a picture and shifts its coloured pixels toward the colours
 * asked for. A coarse histogram of strongly coloured pixels gives two starting centres, two-means
 * passes refine them, and the result is kept as two areas or merged into one. Only then are pixels
 * written, so the statistics come from the untouched picture. Two saturation limits work together:
 * the strict one picks the pixels that decide the centres, the loose one the pixels that are
 * repainted.
 */
#include "mods/addon_logos/logo_recolour.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "mods/addon_logos/logo_colours.h"

namespace mods {
namespace {

using Rgb = std::array<double, 3>;

// Start of the blend in step 6, and equal to the 3 / 25 in Coloured: the two must change together,
// or the blend no longer starts from zero at the limit.
constexpr float kWeakSaturation = 0.12f;   // pixels that are recoloured at all
constexpr int kMeansPasses = 8;

// Saturation above 0.3 without dividing: (M - m) / M > 3 / 10.
bool Strong(const uint8_t* p) {
  const int M = std::max({p[0], p[1], p[2]});
  const int m = std::min({p[0], p[1], p[2]});
  return M >= 40 && 10 * (M - m) > 3 * M;
}
// Saturation above 0.12: (M - m) / M > 3 / 25.
bool Coloured(const uint8_t* p) {
  const int M = std::max({p[0], p[1], p[2]});
  const int m = std::min({p[0], p[1], p[2]});
  return M >= 40 && 25 * (M - m) > 3 * M;
}

float Saturation(const uint8_t* p) {
  const int M = std::max({p[0], p[1], p[2]});
  const int m = std::min({p[0], p[1], p[2]});
  if (M < 40) return 0.0f;
  return static_cast<float>(M - m) / static_cast<float>(M);
}

double Distance2(const Rgb& a, const uint8_t* p) {
  double d = 0;
  for (int c = 0; c < 3; ++c) d += (a[c] - p[c]) * (a[c] - p[c]);
  return d;
}
double Distance2(const Rgb& a, const Rgb& b) {
  double d = 0;
  for (int c = 0; c < 3; ++c) d += (a[c] - b[c]) * (a[c] - b[c]);
  return d;
}

double Luma(double r, double g, double b) { return 0.299 * r + 0.587 * g + 0.114 * b; }

// Hue in degrees, from 0 up to 360. Red as the largest channel can give a negative h, so 360 is
// added before fmod: (200, 0, 100) gives h = -0.5 and 330. The divisor is at least 1, so a grey
// does not divide by zero.
double Hue(const Rgb& c) {
  const double M = std::max({c[0], c[1], c[2]}), m = std::min({c[0], c[1], c[2]});
  const double d = std::max(M - m, 1.0);
  double h;
  if (c[0] >= c[1] && c[0] >= c[2]) h = (c[1] - c[2]) / d;
  else if (c[1] >= c[2]) h = 2 + (c[2] - c[0]) / d;
  else h = 4 + (c[0] - c[1]) / d;
  return std::fmod(60 * h + 360, 360);
}

Rgb BinCentre(int bin) {
  return {static_cast<double>(((bin >> 8) & 15) * 16 + 8), static_cast<double>(((bin >> 4) & 15) * 16 + 8),
          static_cast<double>((bin & 15) * 16 + 8)};
}

Rgb ToRgb(uint32_t rgb) {
  return {static_cast<double>((rgb >> 16) & 255), static_cast<double>((rgb >> 8) & 255),
          static_cast<double>(rgb & 255)};
}

}  // namespace

void RecolourLogo(std::vector<uint8_t>& picture, const uint32_t colours[2]) {
  if (colours[0] == 0 && colours[1] == 0) return;
  const size_t n = picture.size() / 4;
  uint8_t* px = picture.data();

  // 1. The histogram of the strongly coloured opaque pixels; every second
  // one of them is kept for the two-means passes.
  std::vector<uint32_t> bins(4096, 0);
  std::vector<uint32_t> sampled;
  sampled.reserve(n / 2);
  for (size_t k = 0; k < n; ++k) {
    const uint8_t* p = px + 4 * k;
    if (p[3] <= 128 || !Strong(p)) continue;
    ++bins[((p[0] >> 4) << 8) | ((p[1] >> 4) << 4) | (p[2] >> 4)];
    if (k % 2 == 0) sampled.push_back(uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2]);
  }
  int fullest = 0;
  for (int b = 1; b < 4096; ++b)
    if (bins[b] > bins[fullest]) fullest = b;
  // No strongly coloured pixel at all: a grey logo stays as it is.
  if (bins[fullest] == 0) return;

  // 2. The two starting centres: the fullest bin, and the bin that weighs
  // most by count and squared distance from it.
  Rgb a = BinCentre(fullest);
  Rgb b = a;
  // Below any score, so that even a lone bin, whose distance from itself gives 0, sets b.
  double best = -1;
  for (int k = 0; k < 4096; ++k) {
    if (bins[k] == 0) continue;
    const double score = bins[k] * Distance2(BinCentre(k), a);
    if (score > best) best = score, b = BinCentre(k);
  }

  // 3. Two-means over the sampled pixels. A pixel p joins A when
  // |p - A|^2 <= |p - B|^2, that is 2 p.(B - A) <= |B|^2 - |A|^2.
  uint64_t na = 0, nb = 0;
  for (int pass = 0; pass < kMeansPasses; ++pass) {
    const double dx = 2 * (b[0] - a[0]), dy = 2 * (b[1] - a[1]), dz = 2 * (b[2] - a[2]);
    const double limit = (b[0] * b[0] + b[1] * b[1] + b[2] * b[2]) - (a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
    uint64_t sa[3] = {}, sb[3] = {};
    // Counted afresh in each pass; the counts of the last pass decide the area sizes below.
    na = nb = 0;
    for (uint32_t c : sampled) {
      const uint32_t r = c >> 16, g = (c >> 8) & 255, bl = c & 255;
      if (r * dx + g * dy + bl * dz <= limit) {
        ++na, sa[0] += r, sa[1] += g, sa[2] += bl;
      } else {
        ++nb, sb[0] += r, sb[1] += g, sb[2] += bl;
      }
    }
    // An empty group keeps its old centre instead of dividing by zero.
    if (na > 0)
      for (int c = 0; c < 3; ++c) a[c] = static_cast<double>(sa[c]) / static_cast<double>(na);
    if (nb > 0)
      for (int c = 0; c < 3; ++c) b[c] = static_cast<double>(sb[c]) / static_cast<double>(nb);
  }
  // 4. A is the larger area.
  if (nb > na) std::swap(a, b), std::swap(na, nb);

  // 5. One colour or two.
  const double hue_gap = std::fabs(Hue(a) - Hue(b));
  // Hues run in a circle: 350 and 10 are 340 apart by subtraction but 20 the short way, which
  // makes them one colour.
  const bool two = nb > 0.05 * static_cast<double>(na + nb) && std::min(hue_gap, 360 - hue_gap) > 30;
  if (!two && nb > 0) {
    for (int c = 0; c < 3; ++c)
      a[c] = (a[c] * static_cast<double>(na) + b[c] * static_cast<double>(nb)) / static_cast<double>(na + nb);
  }

  // 6. Every coloured pixel moves toward its area's target at its brightness.
  const Rgb targets[2] = {ToRgb(colours[0] ? LogoColourOf(colours[0], false) : 0),
                          ToRgb(colours[1] ? LogoColourOf(colours[1], true) : 0)};
  const double lumas[2] = {std::max(Luma(a[0], a[1], a[2]), 1.0), std::max(Luma(b[0], b[1], b[2]), 1.0)};
  for (size_t k = 0; k < n; ++k) {
    uint8_t* p = px + 4 * k;
    if (p[3] == 0 || !Coloured(p)) continue;
    const float s = Saturation(p);
    const int area = two && Distance2(b, p) < Distance2(a, p) ? 1 : 0;
    if (colours[area] == 0) continue;
    const Rgb& t = targets[area];
    const double j = lumas[area];
    const double o = Luma(p[0], p[1], p[2]);
    // Rises from 0 at saturation 0.12 to 1 at 0.30, so weakly coloured edges blend: 0.21 gives
    // 0.5.
    const double f = std::min((static_cast<double>(s) - kWeakSaturation) / 0.18, 1.0);
    for (int c = 0; c < 3; ++c) {
      // A pixel as bright as its area's centre aims at the target itself; a darker one scales it
      // toward black, a brighter one moves it toward white. With j = 55, o = 155 and t = 100 the
      // share is 100 / 200, giving 177.5.
      const double tc = j >= o ? t[c] * (o / j)
                               : t[c] + (255 - t[c]) * std::min((o - j) / std::max(255 - j, 1.0), 1.0);
      const double v = p[c] + (tc - p[c]) * f;
      p[c] = static_cast<uint8_t>(std::clamp(v, 0.0, 255.0));
    }
  }
}

}  // namespace mods
