/*
 * Holds a constant table of the supported texture formats and finds rows in it by format number.
 * Layout code takes block and byte sizes from the row, and the conversion tells the texel code how
 * to rewrite the data for the host format.
 */
#include "gpu/shaders/texture_format_table.h"

namespace {

using H = HostFormat;
using C = ConversionKind;

// Sizes are per block: format 18 packs 4x4 texels into 8 bytes, so a 64 x 64 texture has 16 x 16
// blocks, 2048 bytes.
constexpr TextureFormatRow kRows[] = {
    {2, H::R8_UNORM, 1, 1, C::Copy},
    {3, H::R8G8B8A8_UNORM, 1, 2, C::Argb1555ToRgba8},
    {4, H::R8G8B8A8_UNORM, 1, 2, C::Rgb565ToRgba8},
    {6, H::R8G8B8A8_UNORM, 1, 4, C::Copy},
    {10, H::R8G8_UNORM, 1, 2, C::Copy},
    {14, H::R8G8B8A8_UNORM, 1, 4, C::Copy},
    {15, H::R8G8B8A8_UNORM, 1, 2, C::Argb4444ToRgba8},
    {18, H::BC1_UNORM, 4, 8, C::Copy},
    {19, H::BC2_UNORM, 4, 16, C::Copy},
    {20, H::BC3_UNORM, 4, 16, C::Copy},
    {22, H::R32_FLOAT, 1, 4, C::Depth24ToFloat},
    {23, H::R32_FLOAT, 1, 4, C::Depth24ToFloat},
    {24, H::R16_UNORM, 1, 2, C::Copy},
    {25, H::R16G16_UNORM, 1, 4, C::Copy},
    {26, H::R16G16B16A16_UNORM, 1, 8, C::Copy},
    {30, H::R16_FLOAT, 1, 2, C::Copy},
    {31, H::R16G16_FLOAT, 1, 4, C::Copy},
    {32, H::R16G16B16A16_FLOAT, 1, 8, C::Copy},
    {33, H::R32_UINT, 1, 4, C::Copy},
    {34, H::R32G32_UINT, 1, 8, C::Copy},
    {36, H::R32_FLOAT, 1, 4, C::Copy},
    {37, H::R32G32_FLOAT, 1, 8, C::Copy},
    {38, H::R32G32B32A32_FLOAT, 1, 16, C::Copy},
    {49, H::BC5_UNORM, 4, 16, C::Copy},
    {59, H::BC4_UNORM, 4, 8, C::Copy},
};

}  // namespace

const TextureFormatRow* FindTextureFormat(uint32_t xenos_format) {
  // Format numbers have gaps, so rows are searched rather than indexed. The returned pointer
  // refers to static storage, so a layout may keep it.
  for (const TextureFormatRow& row : kRows)
    if (row.xenos_format == xenos_format) return &row;
  return nullptr;
}
