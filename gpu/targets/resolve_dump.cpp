/*
 * Turns raw texels in CPU memory into an opaque 8-bit picture plus statistics for each channel,
 * and prints those statistics as one log line. Each texel is first decoded to four floats, which
 * feed both the sums and the pixel, so values outside 0..1 are clipped in the picture but still
 * show in the minimum and maximum.
 */
#include "gpu/targets/resolve_dump.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace {

// Widens a 16-bit float. The 25 is the exponent bias 15 plus the 10 mantissa bits: 0x3C00 has
// exponent 15 and mantissa 0, so 1024 x 2^-10 = 1. Exponent 0 has no implied leading bit.
float Half(uint16_t h) {
  const uint32_t sign = (h >> 15) & 1, exponent = (h >> 10) & 0x1F, mantissa = h & 0x3FF;
  float value;
  if (exponent == 0) {
    value = std::ldexp(static_cast<float>(mantissa), -24);
  } else if (exponent == 31) {
    value = mantissa ? std::numeric_limits<float>::quiet_NaN() : std::numeric_limits<float>::infinity();
  } else {
    value = std::ldexp(static_cast<float>(mantissa | 0x400), static_cast<int>(exponent) - 25);
  }
  return sign ? -value : value;
}

template <typename T>
T Load(const uint8_t* p) {
  T v;
  // Copying the bytes avoids a misaligned read, as the texel pointer may have any alignment.
  std::memcpy(&v, p, sizeof v);
  return v;
}

void Decode(const uint8_t* t, HostFormat format, float c[4]) {
  // Channels that a format lacks keep these defaults, and a format without a case decodes to
  // opaque black.
  c[0] = c[1] = c[2] = 0;
  c[3] = 1;
  switch (format) {
    case HostFormat::R16G16B16A16_FLOAT:
      for (int i = 0; i < 4; ++i) c[i] = Half(Load<uint16_t>(t + 2 * i));
      break;
    case HostFormat::R16G16B16A16_UNORM:
      for (int i = 0; i < 4; ++i) c[i] = Load<uint16_t>(t + 2 * i) / 65535.0f;
      break;
    case HostFormat::R32G32_FLOAT:
      c[0] = Load<float>(t);
      c[1] = Load<float>(t + 4);
      break;
    case HostFormat::R8G8B8A8_UNORM:
      for (int i = 0; i < 4; ++i) c[i] = t[i] / 255.0f;
      break;
    case HostFormat::R16G16_FLOAT:
      c[0] = Half(Load<uint16_t>(t));
      c[1] = Half(Load<uint16_t>(t + 2));
      break;
    case HostFormat::R32_FLOAT:
      c[0] = c[1] = c[2] = Load<float>(t);
      break;
    default:
      break;
  }
}

uint32_t Byte(float v) {
  // NaN is caught first because it would pass both comparisons below, and converting it to an
  // integer is undefined. The added 0.5 rounds: 0.5 becomes 128.
  if (std::isnan(v)) return 0;
  const float clamped = v < 0 ? 0 : (v > 1 ? 1 : v);
  return static_cast<uint32_t>(clamped * 255.0f + 0.5f);
}

}  // namespace

uint32_t HostFormatBytes(HostFormat format) {
  switch (format) {
    case HostFormat::R16G16B16A16_FLOAT:
    case HostFormat::R16G16B16A16_UNORM:
    case HostFormat::R32G32_FLOAT:
      return 8;
    default:
      return 4;
  }
}

ResolveDumpPicture DecodeResolveDump(const uint8_t* texels, HostFormat format, uint32_t width, uint32_t height,
                                     uint32_t row_length) {
  ResolveDumpPicture p;
  // Starting from opposite infinities lets the first number replace both; a channel holding only
  // NaNs keeps them.
  for (int i = 0; i < 4; ++i) {
    p.min[i] = std::numeric_limits<float>::infinity();
    p.max[i] = -std::numeric_limits<float>::infinity();
  }
  p.pixels.resize(size_t{width} * height);
  const uint32_t bytes = HostFormatBytes(format);
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      float c[4];
      // Source rows are row_length texels apart, which may exceed the width, while output rows are
      // packed. With row_length 64 and 8-byte texels, row 1 starts at byte 512.
      Decode(texels + (size_t{y} * row_length + x) * bytes, format, c);
      for (int i = 0; i < 4; ++i) {
        if (std::isnan(c[i])) {
          ++p.nans;
          continue;
        }
        p.sum[i] += c[i];
        p.min[i] = std::min(p.min[i], c[i]);
        p.max[i] = std::max(p.max[i], c[i]);
      }
      p.pixels[size_t{y} * width + x] = 0xFF000000u | Byte(c[0]) << 16 | Byte(c[1]) << 8 | Byte(c[2]);
    }
  }
  return p;
}

std::string ResolveDumpLine(uint32_t number, uint32_t address, uint32_t width, uint32_t height, HostFormat format,
                            const ResolveDumpPicture& p) {
  const double n = static_cast<double>(width) * height;
  char text[512];
  std::snprintf(text, sizeof text,
                "framelog resolve #%u at %08X %ux%u host format %d: avg %.3f %.3f %.3f %.3f, min %.3f %.3f %.3f %.3f, "
                "max %.3f %.3f %.3f %.3f, %llu NaNs",
                number, address, width, height, static_cast<int>(format), p.sum[0] / n, p.sum[1] / n, p.sum[2] / n,
                p.sum[3] / n, p.min[0], p.min[1], p.min[2], p.min[3], p.max[0], p.max[1], p.max[2], p.max[3],
                static_cast<unsigned long long>(p.nans));
  return text;
}

uint32_t ParseDumpResolveSize(const char* text) {
  if (!text) return 0;
  unsigned width = 0, height = 0;
  char extra = 0;
  // The trailing %c matches only when text follows the height, so "64x32" scans two items and
  // passes, while "64x32a" scans three and is refused.
  if (std::sscanf(text, "%ux%u%c", &width, &height, &extra) != 2) return 0;
  if (width == 0 || height == 0 || width > 0x3FFF || height > 0x3FFF) return 0;
  // Both sizes are nonzero here, so a result of 0 can only mean no valid size. 64x32 packs to
  // 0x00200040.
  return height << 16 | width;
}
