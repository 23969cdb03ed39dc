// Texel rows from guest byte order and format to the host texture's:
// endian swaps, and 5-6-5, 1-5-5-5, 4-4-4-4 and 24-bit depth expanded to
// RGBA8 or float (the host lacks those formats).
#pragma once
#include <cstdint>

#include "gpu/shaders/texture_format_table.h"

// Bytes per texel written for a conversion: the source's for the copies
// (the red/blue swap copies whole texels too), 4 when converting.
inline uint32_t OutputTexelBytes(ConversionKind kind, uint32_t source_bytes) {
  return kind == ConversionKind::Copy || kind == ConversionKind::CopySwapRedBlue ? source_bytes
                                                                                  : 4;
}

// Converts `count` texels of `source_bytes` each from src into dst
// (OutputTexelBytes each). In place is allowed when the sizes are equal.
void ConvertTexelRow(ConversionKind kind, uint32_t source_bytes, uint32_t endian,
                     const uint8_t* src, uint8_t* dst, uint32_t count);

// The 65536-entry RGBA8 table of a 16-bit conversion (indexed by the texel
// in host order), or null for kinds without one.
const uint32_t* Expansion16Table(ConversionKind kind);
// Whether the endian mode swaps the bytes of 16-bit texels.
inline bool SwapsTexel16(uint32_t endian) { return (endian & 3) == 1 || (endian & 3) == 2; }

// One 16-bit texel (already in host order) to RGBA8 bytes r | g << 8 | b << 16 | a << 24.
uint32_t Rgb565ToRgba8(uint16_t v);
uint32_t Argb1555ToRgba8(uint16_t v);
uint32_t Argb4444ToRgba8(uint16_t v);
// A 24-8 depth word as read from memory, to its depth value.
float Depth24ToFloat(uint32_t word, uint32_t endian);
