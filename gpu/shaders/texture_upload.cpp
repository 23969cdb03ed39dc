#include "gpu/shaders/texture_upload.h"

#include <algorithm>
#include <cstring>

#include "gpu/edram/tiling_table.h"
#include "gpu/gpu_endian.h"
#include "gpu/shaders/texel_convert.h"
#include "gpu/shaders/texture_addressing.h"
#include "gpu/shaders/texture_hash.h"

namespace {

uint32_t DivUp(uint32_t a, uint32_t b) { return (a + b - 1) / b; }

// memcpy of a block whose size is one of the format sizes, with the size
// known to the compiler.
inline void CopyBlock(uint8_t* dst, const uint8_t* src, uint32_t bytes) {
  switch (bytes) {
    case 1: *dst = *src; return;
    case 2: std::memcpy(dst, src, 2); return;
    case 4: std::memcpy(dst, src, 4); return;
    case 8: std::memcpy(dst, src, 8); return;
    default: std::memcpy(dst, src, 16); return;
  }
}

// An upload swaps each word by the endian mode first and then exchanges red
// and blue (bytes 0 and 2), the reverse of a resolve write-back, so that a
// texel written back to guest memory reads back as it was drawn.
template <uint32_t Mode, bool SwapRB>
inline uint64_t UploadTransformPair(uint64_t v) {
  if constexpr (Mode == 2 && SwapRB) {
    // Bytes x0 x1 x2 x3 become x1 x2 x3 x0: each word rotated right by one byte.
    return ((v >> 8) & 0x00FFFFFF00FFFFFFull) | ((v << 24) & 0xFF000000FF000000ull);
  } else {
    v = TransformPairT<Mode, false>(v);
    if constexpr (SwapRB) v = SwapRedBluePair(v);
    return v;
  }
}

// Whole tiles of one output row: the 32 blocks of a tile row lie in runs of
// 16 contiguous bytes (2 x bytes runs), each swapped as it is copied.
template <uint32_t Mode, bool SwapRB>
void GatherTiles(const uint8_t* first_tile, uint64_t tile, uint32_t tiles, const uint32_t* chunk,
                 uint32_t chunks, uint8_t* out) {
  for (uint32_t t = 0; t < tiles; ++t) {
    const uint8_t* in = first_tile + t * tile;
    uint8_t* o = out + uint64_t{t} * chunks * 16;
    for (uint32_t c = 0; c < chunks; ++c) {
      uint64_t a, b;
      std::memcpy(&a, in + chunk[c], 8);
      std::memcpy(&b, in + chunk[c] + 8, 8);
      a = UploadTransformPair<Mode, SwapRB>(a);
      b = UploadTransformPair<Mode, SwapRB>(b);
      std::memcpy(o + c * 16, &a, 8);
      std::memcpy(o + c * 16 + 8, &b, 8);
    }
  }
}

// Tiled 2D levels of 4-, 8- or 16-byte blocks without conversion: rows are
// gathered through the tiling table, whole tiles 16 bytes at a time, and
// swapped on the way. False when the region reaches past the readable span
// (the texel-by-texel path then checks each texel).
bool FillTiledFast(const TextureLayout& layout, const TextureLevel& level, const uint8_t* src,
                   uint64_t src_span, const TextureRegion& r, uint8_t* dst) {
  const uint32_t B = layout.format->bytes;
  const TilingTableData& table = TilingTable(B);
  const uint64_t tile = table.tile_bytes;
  const uint64_t tiles_per_row = (uint64_t{level.pitch} + 31) / 32;
  const uint32_t last_x = level.x_offset + r.blocks_wide - 1;
  const uint32_t last_y = level.y_offset + r.blocks_high - 1;
  const uint64_t needed = uint64_t{r.layers - 1} * r.layer_stride +
                          ((last_y / 32) * tiles_per_row + last_x / 32 + 1) * tile;
  if (needed > src_span) return false;

  const bool swap_rb = layout.conversion == ConversionKind::CopySwapRedBlue;
  const uint32_t group = 16 / B;     // blocks that lie together in a tile
  const uint32_t chunks = 2 * B;     // 16-byte runs in a tile row of 32 blocks
  // Whole tiles only when the region starts on a tile column.
  const bool aligned = (level.x_offset % 32) == 0;
  const uint32_t whole_tiles = aligned ? r.blocks_wide / 32 : 0;
  // Start of each 16-byte run of every tile row.
  uint32_t chunk_table[32 * 32];
  for (uint32_t y = 0; y < 32; ++y)
    for (uint32_t c = 0; c < chunks; ++c) chunk_table[y * 32 + c] = table.offsets[y * 32 + c * group];
  for (uint32_t z = 0; z < r.layers; ++z) {
    const uint8_t* layer = src + z * r.layer_stride;
    uint8_t* layer_out = dst + uint64_t{z} * r.row_pitch * r.blocks_high;
    // Whole tiles first, row after row, with the mode fixed for the loop.
    if (whole_tiles != 0) {
      DispatchEndian(layout.endian, swap_rb, [&]<uint32_t M, bool R>() {
        for (uint32_t y = 0; y < r.blocks_high; ++y) {
          const uint32_t yy = y + level.y_offset;
          const uint8_t* first = layer + (yy / 32) * tiles_per_row * tile + (level.x_offset / 32) * tile;
          GatherTiles<M, R>(first, tile, whole_tiles, &chunk_table[(yy & 31) * 32], chunks,
                            layer_out + uint64_t{y} * r.row_pitch);
        }
      });
    }
    for (uint32_t y = 0; y < r.blocks_high; ++y) {
      const uint32_t yy = y + level.y_offset;
      const uint8_t* tile_row = layer + (yy / 32) * tiles_per_row * tile;
      const uint32_t* row_table = &table.offsets[(yy & 31) * 32];
      uint8_t* out = layer_out + uint64_t{y} * r.row_pitch;
      uint32_t x = whole_tiles * 32;
      const uint32_t rest = x;
      while (x < r.blocks_wide) {
        const uint32_t xx = x + level.x_offset;
        const uint8_t* p = tile_row + row_table[xx & 31] + (xx / 32) * tile;
        if ((xx % group) == 0 && x + group <= r.blocks_wide) {
          std::memcpy(out + x * B, p, 16);
          x += group;
        } else {
          CopyBlock(out + x * B, p, B);
          ++x;
        }
      }
      if (rest < r.blocks_wide)
        ConvertTexelRow(layout.conversion, B, layout.endian, out + rest * B, out + rest * B,
                        r.blocks_wide - rest);
    }
  }
  return true;
}

// Where each 2-byte texel of a tile lies: for the i-th texel of the tile's
// bytes, its column | row << 5 (the 4-byte table's order, as for every
// block size below 4 bytes).
const uint16_t* TileTexelPlaces() {
  static const auto places = [] {
    std::vector<uint16_t> p(1024);
    const TilingTableData& table = TilingTable(4);
    for (uint32_t y = 0; y < 32; ++y)
      for (uint32_t x = 0; x < 32; ++x) p[table.offsets[y * 32 + x] / 4] = static_cast<uint16_t>(x | y << 5);
    return p;
  }();
  return places.data();
}

// One whole tile of 2-byte texels expanded to RGBA8 into 32 output rows.
template <bool Swap>
void ScatterTile16(const uint8_t* tile, const uint16_t* places, const uint32_t* expand, uint8_t* out,
                   uint32_t row_pitch) {
  for (uint32_t i = 0; i < 1024; ++i) {
    uint16_t v;
    std::memcpy(&v, tile + i * 2, 2);
    if constexpr (Swap) v = __builtin_bswap16(v);
    const uint32_t p = places[i];
    std::memcpy(out + (p >> 5) * row_pitch + (p & 31) * 4, &expand[v], 4);
  }
}

// Tiled 2D levels of 2-byte texels (5-6-5, 1-5-5-5, 4-4-4-4 and plain
// 16-bit copies): a whole tile row (32 texel rows) at a time, each tile read
// in order and its texels put in their rows, then each row converted. False
// when the region reaches past the readable span (the texel-by-texel path
// then checks each texel).
bool FillTiled16(const TextureLayout& layout, const TextureLevel& level, const uint8_t* src,
                 uint64_t src_span, const TextureRegion& r, uint8_t* dst) {
  constexpr uint64_t kTile = 1024 * 2;
  const uint64_t tiles_per_row = (uint64_t{level.pitch} + 31) / 32;
  const uint32_t x0 = level.x_offset, y0 = level.y_offset;
  const uint32_t last_x = x0 + r.blocks_wide - 1;
  const uint32_t last_y = y0 + r.blocks_high - 1;
  const uint64_t needed = uint64_t{r.layers - 1} * r.layer_stride +
                          ((last_y / 32) * tiles_per_row + last_x / 32 + 1) * kTile;
  if (needed > src_span) return false;

  const uint16_t* places = TileTexelPlaces();
  const uint32_t* expand = Expansion16Table(layout.conversion);
  const bool swap = SwapsTexel16(layout.endian);
  const uint32_t first_tx = x0 / 32, last_tx = last_x / 32;
  const uint32_t row_texels = (last_tx - first_tx + 1) * 32;
  std::vector<uint16_t> rows(expand ? 0 : 32ull * row_texels);
  for (uint32_t z = 0; z < r.layers; ++z) {
    const uint8_t* layer = src + z * r.layer_stride;
    uint8_t* layer_out = dst + uint64_t{z} * r.row_pitch * r.blocks_high;
    for (uint32_t ty = y0 / 32; ty <= last_y / 32; ++ty) {
      if (expand) {
        // Converted straight into the region's rows; tiles at its edges
        // leave out the texels outside it.
        const bool rows_whole = ty * 32 >= y0 && ty * 32 + 31 <= last_y;
        for (uint32_t tx = first_tx; tx <= last_tx; ++tx) {
          const uint8_t* t = layer + (ty * tiles_per_row + tx) * kTile;
          const bool whole = rows_whole && tx * 32 >= x0 && tx * 32 + 31 <= last_x;
          const int64_t col0 = int64_t{tx} * 32 - x0, row0 = int64_t{ty} * 32 - y0;
          if (whole) {
            uint8_t* out = layer_out + uint64_t(row0) * r.row_pitch + uint64_t(col0) * 4;
            if (swap)
              ScatterTile16<true>(t, places, expand, out, r.row_pitch);
            else
              ScatterTile16<false>(t, places, expand, out, r.row_pitch);
            continue;
          }
          for (uint32_t i = 0; i < 1024; ++i) {
            const uint32_t p = places[i];
            const int64_t col = col0 + (p & 31), row = row0 + (p >> 5);
            if (col < 0 || row < 0 || col >= r.blocks_wide || row >= r.blocks_high) continue;
            uint16_t v;
            std::memcpy(&v, t + i * 2, 2);
            if (swap) v = __builtin_bswap16(v);
            std::memcpy(layer_out + uint64_t(row) * r.row_pitch + uint64_t(col) * 4, &expand[v], 4);
          }
        }
        continue;
      }
      for (uint32_t tx = first_tx; tx <= last_tx; ++tx) {
        const uint8_t* t = layer + (ty * tiles_per_row + tx) * kTile;
        uint16_t* base = rows.data() + (tx - first_tx) * 32;
        for (uint32_t i = 0; i < 1024; ++i) {
          uint16_t v;
          std::memcpy(&v, t + i * 2, 2);
          const uint32_t p = places[i];
          base[(p >> 5) * row_texels + (p & 31)] = v;
        }
      }
      const uint32_t from = std::max(ty * 32, y0), to = std::min(ty * 32 + 31, last_y);
      for (uint32_t yy = from; yy <= to; ++yy) {
        const uint16_t* row = rows.data() + (yy & 31) * row_texels + (x0 - first_tx * 32);
        ConvertTexelRow(layout.conversion, 2, layout.endian, reinterpret_cast<const uint8_t*>(row),
                        layer_out + uint64_t{yy - y0} * r.row_pitch, r.blocks_wide);
      }
    }
  }
  return true;
}

}  // namespace

void FillTextureRegion(const TextureLayout& layout, const TextureLevel& level, const uint8_t* src,
                       uint64_t src_span, const TextureRegion& r, uint8_t* dst) {
  const uint32_t B = layout.format->bytes;
  const ConversionKind kind = layout.conversion;
  const bool is_3d = layout.dimension == kTexture3D;
  if (layout.tiled && !is_3d && B >= 4 &&
      (kind == ConversionKind::Copy || kind == ConversionKind::CopySwapRedBlue) &&
      FillTiledFast(layout, level, src, src_span, r, dst))
    return;
  if (layout.tiled && !is_3d && B == 2 && FillTiled16(layout, level, src, src_span, r, dst)) return;

  std::vector<uint8_t> raw(uint64_t{r.blocks_wide} * B);
  for (uint32_t z = 0; z < r.layers; ++z) {
    uint8_t* layer_out = dst + uint64_t{z} * r.row_pitch * r.blocks_high;
    const uint64_t layer_base = is_3d && layout.tiled ? 0 : z * r.layer_stride;
    for (uint32_t y = 0; y < r.blocks_high; ++y) {
      const uint32_t yy = y + level.y_offset;
      uint8_t* out = layer_out + uint64_t{y} * r.row_pitch;
      if (!layout.tiled) {
        const uint64_t row = layer_base + (uint64_t{yy} * level.pitch + level.x_offset) * B;
        if (row + raw.size() <= src_span) {
          ConvertTexelRow(kind, B, layout.endian, src + row, out, r.blocks_wide);
          continue;
        }
      }
      if (layout.tiled && !is_3d) {
        // 2D tiles: the row's tile row and table row once, then each texel.
        const uint64_t tiles_per_row = (uint64_t{level.pitch} + 31) / 32;
        const uint64_t tile_bytes = 1024ull * B;
        const bool own_table = B == 4 || B == 8 || B == 16;
        const uint32_t* row_table = &TilingTable(own_table ? B : 4).offsets[(yy & 31) * 32];
        const uint64_t row_base = layer_base + (yy / 32) * tiles_per_row * tile_bytes;
        for (uint32_t x = 0; x < r.blocks_wide; ++x) {
          const uint32_t xx = x + level.x_offset;
          const uint64_t in_tile = own_table ? row_table[xx & 31] : row_table[xx & 31] / 4 * B;
          const uint64_t offset = row_base + in_tile + (xx / 32) * tile_bytes;
          if (offset + B <= src_span)
            CopyBlock(&raw[uint64_t{x} * B], src + offset, B);
          else
            std::memset(&raw[uint64_t{x} * B], 0, B);  // outside the texture's memory
        }
        ConvertTexelRow(kind, B, layout.endian, raw.data(), out, r.blocks_wide);
        continue;
      }
      for (uint32_t x = 0; x < r.blocks_wide; ++x) {
        const uint32_t xx = x + level.x_offset;
        uint64_t offset;
        if (!layout.tiled)
          offset = layer_base + (uint64_t{yy} * level.pitch + xx) * B;
        else if (is_3d)
          offset = Tiled3DOffset(xx, yy, z, level.pitch, layout.height_in_blocks, B);
        else
          offset = layer_base + Tiled2DOffset(xx, yy, level.pitch, B);
        if (offset + B <= src_span)
          CopyBlock(&raw[uint64_t{x} * B], src + offset, B);
        else
          std::memset(&raw[uint64_t{x} * B], 0, B);  // outside the texture's memory
      }
      ConvertTexelRow(kind, B, layout.endian, raw.data(), out, r.blocks_wide);
    }
  }
}

bool PrepareTextureUpload(const PhysicalMemory& memory, const TextureLayout& layout,
                          UploadArena& arena, std::vector<TextureUploadCopy>& copies) {
  const TextureFormatRow& row = *layout.format;
  const uint32_t b = row.block;
  const uint32_t B = row.bytes;
  const uint32_t T = OutputTexelBytes(layout.conversion, B);
  const uint32_t count = std::min<uint32_t>(layout.host_levels,
                                            static_cast<uint32_t>(layout.levels.size()));
  for (uint32_t i = 0; i < count; ++i) {
    const TextureLevel& level = layout.levels[i];
    const uint64_t span = TextureLevelSpan(layout, level);
    const uint8_t* base =
        span != 0 && span <= 0xFFFFFFFFull ? memory.Map(level.address, static_cast<uint32_t>(span))
                                           : nullptr;
    if (base == nullptr) return true;  // levels from here keep what the texture held
    const uint32_t M = std::min(level.width, DivUp(std::max(layout.host_width >> i, 1u), b));
    const uint32_t N = std::min(level.height, DivUp(std::max(layout.host_height >> i, 1u), b));
    if (M == 0 || N == 0) continue;
    for (uint32_t f = 0; f < layout.faces; ++f) {
      TextureRegion region;
      region.blocks_wide = M;
      region.blocks_high = N;
      if (layout.dimension == kTexture3D) {
        region.layers = layout.depth;
        region.layer_stride = layout.slice_bytes;
      } else if (layout.stacked) {
        region.layers = layout.depth;
        region.layer_stride = level.size;
      }
      region.row_pitch = (T * M + 255) & ~255u;
      const uint64_t need = uint64_t{region.row_pitch} * N * region.layers;
      const uint64_t offset = (arena.used + 511) & ~uint64_t{511};
      if (arena.mapped == nullptr || offset + need > kUploadBufferBytes) {
        ReportUploadBufferFull(arena);
        return false;
      }
      arena.used = offset + need;
      const uint64_t face_offset = uint64_t{f} * level.size;
      FillTextureRegion(layout, level, base + face_offset, span - std::min(span, face_offset),
                        region, arena.mapped + offset);
      TextureUploadCopy copy;
      copy.offset = offset;
      copy.format = row.host_format;
      copy.width = b * M;
      copy.height = b * N;
      copy.depth = region.layers;
      copy.row_pitch = region.row_pitch;
      copy.level = i;
      copy.slice = f;
      copies.push_back(copy);
    }
  }
  return true;
}
