// Where each level of a guest texture lies: a chain of levels, each possibly
// 2D-tiled, with the small levels packed into one shared tile (the packed
// mip tail) at block offsets.
#pragma once
#include <cstdint>
#include <vector>

#include "gpu/shaders/texture_fetch.h"
#include "gpu/shaders/texture_format_table.h"

struct TextureLevel {
  uint32_t address = 0;    // guest physical
  uint32_t pitch = 0;      // row pitch in blocks
  uint32_t x_offset = 0;   // in blocks, inside the packed tail
  uint32_t y_offset = 0;
  uint32_t width = 0;      // in blocks
  uint32_t height = 0;
  uint32_t size = 0;       // bytes
};

struct TextureLayout {
  std::vector<TextureLevel> levels;
  uint32_t dimension = kTexture2D;
  uint32_t slice_bytes = 0;
  bool tiled = false;
  uint32_t depth = 1;  // 3D depth, or layer count when stacked
  bool stacked = false;
  uint32_t faces = 1;  // 6 for a cube
  uint32_t host_width = 0;
  uint32_t host_height = 0;
  const TextureFormatRow* format = nullptr;
  // From the format row; the texture cache sets CopySwapRedBlue for
  // textures whose resolves hold red and blue exchanged.
  ConversionKind conversion = ConversionKind::Copy;
  uint32_t endian = 0;
  uint32_t host_levels = 0;      // levels the host texture has (may be lowered by the caller)
  uint32_t height_in_blocks = 0; // of level 0
  uint32_t packed_tail_start = 0xFFFFFFFF;  // first packed level; all ones = none
};

// The layout of the decoded fetch constant with its format row.
TextureLayout ComputeTextureLayout(const TextureFetchFields& fetch, const TextureFormatRow& row);

// ceil(log2 v), 0 for v <= 1.
uint32_t CeilLog2(uint32_t v);
