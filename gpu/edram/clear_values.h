// Packed EDRAM clear values and their conversion between EDRAM formats,
// including the 10-bit 7e3 floats of 2_10_10_10_FLOAT.
#pragma once
#include <array>
#include <cstdint>

using ClearColour = std::array<float, 4>;

// A 10-bit 7e3 code (3-bit exponent, 7-bit mantissa) to its value.
float Decode7e3(uint32_t code);
// A float to its 7e3 code: clamped to [0, 31.875] (NaN and values not above
// 0 give 0); below 0.25 round(x * 512), else the rounded top float bits
// rebased, at most 0x3FF.
uint32_t Encode7e3(float x);

// Packed value to colour, lowest-order field first, alpha last.
ClearColour ConvertClearValue(uint32_t packed, uint32_t edram_format);

// Colour to packed value for formats 0, 2, 3 and 14; false (packed left as
// it was) for every other format.
bool PackClearColour(const ClearColour& colour, uint32_t edram_format, uint32_t& packed);
