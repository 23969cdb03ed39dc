/*
 * Works out the address, pitch, size and block offsets of each mip level from decoded fetch fields
 * and a format row. The steps build on each other: the level count and base pitch come first, then
 * the level where the packed tail starts, then a walk that advances a running mip address. Levels
 * past the tail start reuse the storage of the first packed level and differ in their offsets and
 * dimensions.
 */
#include "gpu/shaders/texture_layout.h"

#include <algorithm>

namespace {

uint32_t DivUp(uint32_t a, uint32_t b) { return (a + b - 1) / b; }
uint32_t RoundUp(uint32_t a, uint32_t m) { return DivUp(a, m) * m; }
uint32_t BitsNeeded(uint32_t v) { return v == 0 ? 0 : 32 - __builtin_clz(v); }
uint32_t NextPow2(uint32_t v) { return v <= 1 ? 1 : 1u << CeilLog2(v); }

}  // namespace

// Subtracting one keeps exact powers in place: 64 gives 6 and 65 gives 7. The guard also avoids
// counting leading zeros of 0, which is undefined.
uint32_t CeilLog2(uint32_t v) { return v <= 1 ? 0 : 32 - __builtin_clz(v - 1); }

TextureLayout ComputeTextureLayout(const TextureFetchFields& f, const TextureFormatRow& row) {
  TextureLayout out;
  out.dimension = f.dimension;
  out.tiled = f.tiled;
  out.stacked = f.stacked;
  out.depth = std::max<uint32_t>(f.depth, 1);
  out.faces = f.dimension == kTextureCube ? 6 : 1;
  out.format = &row;
  out.conversion = row.conversion;
  out.endian = f.endian;

  const uint32_t W = std::max<uint32_t>(f.width, 1);
  const uint32_t H = std::max<uint32_t>(f.height, 1);
  const uint32_t b = row.block;
  const uint32_t B = row.bytes;
  const uint32_t P = f.pitch_field * 32;

  // 1. Level count.
  uint32_t count = 1;
  // The chain runs down to 1 x 1 at most: a side of 64 needs 7 bits, hence 7 levels. Volumes and
  // stacked textures get just the base level.
  if (f.mip_address != 0 && f.dimension != kTexture3D && !f.stacked)
    count = std::max<uint32_t>(std::min(BitsNeeded(std::max(W, H)), f.max_mip_level + 1), 1);

  // 2. Level 0 pitch in blocks.
  const uint32_t wb = DivUp(W, b);
  const uint32_t pb = P / b;
  // The fetched pitch is used only if it holds a full row of blocks; otherwise the width sets it.
  const uint32_t pitch0 = pb >= wb ? pb : (f.tiled ? RoundUp(wb, 32) : wb);

  // 3. Packed tail start.
  const uint32_t lw = CeilLog2(W), lh = CeilLog2(H);
  uint32_t t = 0xFFFFFFFF;
  // The tail starts where the shorter side, rounded up to a power of two, is 16 texels: 64 gives
  // level 2. Sides of 16 or less put level 0 in the tail.
  if (f.packed_mips) t = std::min(lh, lw) > 4 ? std::min(lh, lw) - 4 : 0;
  out.packed_tail_start = t;

  // 4. Levels.
  const uint32_t pw = NextPow2(W), ph = NextPow2(H);
  const bool wide = lh < lw;
  uint32_t m = f.mip_address;
  TextureLevel first_packed;
  for (uint32_t i = 0; i < count; ++i) {
    TextureLevel level;
    if (i <= t) {
      uint32_t rows;
      if (i == 0) {
        level.address = f.base_address;
        level.pitch = pitch0;
        rows = DivUp(H, b);
        if (f.tiled || t == 0) rows = RoundUp(rows, 32);
      } else {
        level.address = m;
        // Storage of mips follows the power-of-two size, while the width and height set further
        // down follow the real size.
        rows = RoundUp(DivUp(std::max<uint32_t>(ph >> i, 1), b), 32);
        level.pitch = RoundUp(DivUp(std::max<uint32_t>(pw >> i, 1), b), 32);
        // Linear mip rows are padded to 256 bytes: 32 texels of 4 bytes become a pitch of 64.
        if (!f.tiled) level.pitch = RoundUp(level.pitch * B, 256) / B;
      }
      const uint64_t bytes = uint64_t{rows} * level.pitch * B;
      level.size = static_cast<uint32_t>(std::min<uint64_t>((bytes + 4095) & ~uint64_t{4095},
                                                            0xFFFFF000u));
      // All faces of a level lie together, so the next level starts after six sizes for a cube.
      if (i >= 1) m += level.size * out.faces;
      if (i == t) first_packed = level;
    } else {
      level.address = first_packed.address;
      level.pitch = first_packed.pitch;
      level.size = first_packed.size;
    }
    if (i >= t) {
      const uint32_t k = i - t;
      uint32_t o;
      // The first three packed levels sit at 16, 8 and 4 texels along one axis.
      if (k <= 2) {
        o = 16u >> k;
        level.x_offset = wide ? 0 : o;
        level.y_offset = wide ? o : 0;
      } else {
        // Smaller levels move along the other axis: for 64 x 64 with the tail at level 2, levels 5
        // and 6 get y offsets 8 and 4.
        const uint32_t l = wide ? lw : lh;
        o = (l >= t && l - t < 32) ? (1u << (l - t)) : 0;
        o = k - 2 < 32 ? o >> (k - 2) : 0;
        level.x_offset = wide ? o : 0;
        level.y_offset = wide ? 0 : o;
      }
      // Offsets so far are in texels; 16 becomes 4 blocks in a compressed format.
      level.x_offset /= b;
      level.y_offset /= b;
    }
    level.width = DivUp(std::max<uint32_t>(W >> i, 1), b);
    level.height = DivUp(std::max<uint32_t>(H >> i, 1), b);
    out.levels.push_back(level);
  }
  out.host_levels = count;

  // 5. Host size.
  out.host_width = b == 1 ? W : 4 * DivUp(W, 4);
  out.host_height = b == 1 ? H : RoundUp(H, 4);

  // 6. Slice bytes.
  uint32_t hb = DivUp(H, b);
  // Stored before the tiled rounding below, so it keeps the unpadded height.
  out.height_in_blocks = hb;
  if (f.tiled && f.dimension == kTexture3D) hb = RoundUp(hb, 32);
  out.slice_bytes = B * pitch0 * hb;
  return out;
}
