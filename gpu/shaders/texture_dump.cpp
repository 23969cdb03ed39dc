/*
 * Decodes guest texture levels on the CPU and saves them as bitmap files. For each level the whole
 * span is mapped once, then every block is fetched through the tiled or linear offset rule,
 * endian-swapped and expanded into a pixel vector that is reused from level to level. A level that
 * cannot be decoded is passed over without stopping the others.
 */
#include "gpu/shaders/texture_dump.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

#include "gpu/bmp_writer.h"
#include "gpu/gpu_endian.h"
#include "gpu/shaders/texture_addressing.h"
#include "gpu/shaders/texture_hash.h"
#include "runtime/log/text_convert.h"

namespace {

// Takes red from the top bits and truncates, unlike the rounding in the texel conversion: a 5-bit
// 16 gives 131 here.
void Expand565(uint16_t c, uint32_t& r, uint32_t& g, uint32_t& b) {
  r = ((c >> 11) & 0x1F) * 255 / 31;
  g = ((c >> 5) & 0x3F) * 255 / 63;
  b = (c & 0x1F) * 255 / 31;
}

uint32_t Bgra(uint32_t r, uint32_t g, uint32_t b) { return 0xFF000000u | r << 16 | g << 8 | b; }

// Reads one texel or block (bytes) at (x, y) of the level, each 32-bit word swapped.
bool FetchBlock(const TextureLayout& layout, const TextureLevel& level, const uint8_t* src,
                uint64_t span, uint32_t x, uint32_t y, uint32_t bytes, uint8_t* out) {
  // The offsets move the read to the level's place inside the packed tail; they stay zero for
  // levels outside it.
  const uint32_t xx = x + level.x_offset, yy = y + level.y_offset;
  const uint64_t offset = layout.tiled ? Tiled2DOffset(xx, yy, level.pitch, bytes)
                                       : (uint64_t{yy} * level.pitch + xx) * bytes;
  // Checked before the read, so a block reaching past the mapped span is refused rather than read.
  if (offset + bytes > span) return false;
  for (uint32_t i = 0; i < bytes; i += 4) {
    uint32_t w;
    std::memcpy(&w, src + offset + i, 4);
    w = GpuEndianSwap(w, layout.endian);
    std::memcpy(out + i, &w, 4);
  }
  return true;
}

}  // namespace

bool BuildTextureDumpPicture(const PhysicalMemory& memory, const TextureLayout& layout,
                             const TextureLevel& level, std::vector<uint32_t>& pixels,
                             uint32_t& width, uint32_t& height) {
  const uint32_t format = layout.format->xenos_format;
  if (format != 6 && format != 18 && format != 19 && format != 20) return false;
  // The span covers all faces or layers and must map as a whole, although no face or layer index
  // enters the block offsets below.
  const uint64_t span = TextureLevelSpan(layout, level);
  // Map receives the size as 32 bits, so a larger span would be truncated by the cast.
  if (span == 0 || span > 0xFFFFFFFFull) return false;
  const uint8_t* src = memory.Map(level.address, static_cast<uint32_t>(span));
  if (src == nullptr) return false;
  const uint32_t bytes = layout.format->bytes;
  const bool dxt = format != 6;
  width = dxt ? level.width * 4 : level.width;
  height = dxt ? level.height * 4 : level.height;
  // Texels whose block cannot be fetched keep this opaque black.
  pixels.assign(uint64_t{width} * height, 0xFF000000u);
  uint8_t block[16];
  for (uint32_t by = 0; by < level.height; ++by) {
    for (uint32_t bx = 0; bx < level.width; ++bx) {
      if (!FetchBlock(layout, level, src, span, bx, by, bytes, block)) continue;
      if (!dxt) {
        pixels[uint64_t{by} * width + bx] = Bgra(block[0], block[1], block[2]);
        continue;
      }
      // Format 18 blocks hold only colour; in the 16-byte formats 19 and 20 the first 8 bytes are
      // alpha, which the picture leaves out.
      const uint8_t* colour = format == 18 ? block : block + 8;
      uint16_t c0, c1;
      uint32_t indices;
      std::memcpy(&c0, colour, 2);
      std::memcpy(&c1, colour + 2, 2);
      std::memcpy(&indices, colour + 4, 4);
      uint32_t r[4], g[4], b[4];
      Expand565(c0, r[0], g[0], b[0]);
      Expand565(c1, r[1], g[1], b[1]);
      // Entries 2 and 3 lie a third and two thirds of the way from the first colour to the second:
      // red values 255 and 0 give 170 and 85.
      r[2] = (2 * r[0] + r[1]) / 3, g[2] = (2 * g[0] + g[1]) / 3, b[2] = (2 * b[0] + b[1]) / 3;
      r[3] = (r[0] + 2 * r[1]) / 3, g[3] = (g[0] + 2 * g[1]) / 3, b[3] = (b[0] + 2 * b[1]) / 3;
      for (uint32_t t = 0; t < 16; ++t) {
        // Each texel takes two bits, the lowest first: texel 5 uses bits 10-11 and lands in column
        // 1 of row 1 of its block.
        const uint32_t k = (indices >> (2 * t)) & 3;
        pixels[uint64_t{by * 4 + t / 4} * width + bx * 4 + t % 4] = Bgra(r[k], g[k], b[k]);
      }
    }
  }
  return true;
}

uint32_t DumpTexture(const PhysicalMemory& memory, const TextureLayout& layout, uint32_t slot,
                     uint32_t frame, const std::wstring& folder) {
  uint32_t written = 0;
  CreateDirectoryW(folder.c_str(), nullptr);  // an existing folder is fine
  std::vector<uint32_t> pixels;
  for (const TextureLevel& level : layout.levels) {
    uint32_t w = 0, h = 0;
    if (!BuildTextureDumpPicture(memory, layout, level, pixels, w, h)) continue;
    char name[128];
    std::snprintf(name, sizeof name, "tex_%u_%04u_%08X_%ux%u_f%u.bmp", frame, slot, level.address,
                  w, h, layout.format->xenos_format);
    if (WriteBmpFile(folder + L"/" + Utf8ToWide(name), w, h, pixels.data())) ++written;
  }
  return written;
}
