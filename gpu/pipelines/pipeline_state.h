// The GPU state a pipeline is built from, as plain numbers: the registers it
// reads, the key record of twelve 64-bit words, the cull and depth-bias rules
// and the tables from Xenos blend, compare and stencil values to Direct3D 12's
// numbers (D3D12_BLEND, D3D12_BLEND_OP, D3D12_COMPARISON_FUNC,
// D3D12_STENCIL_OP). Format code: no Windows headers.
#pragma once
#include <array>
#include <cstdint>

// Register values (byte-swapped words) and the floats among them.
struct PipelineRegisters {
  uint32_t colour_mask = 0xF;     // 0x2104
  uint32_t depth_control = 0;     // 0x2200
  uint32_t blend_control = 0;     // 0x2201
  uint32_t mode_control = 0;      // 0x2205 PA_SU_SC_MODE_CNTL
  uint32_t stencil_refs = 0;      // 0x210D
  float x_scale = 1, y_scale = 1;  // 0x210F, 0x2111
  float front_scale = 0, front_offset = 0;  // 0x2380, 0x2381
  float back_scale = 0, back_offset = 0;    // 0x2382, 0x2383
  bool operator==(const PipelineRegisters&) const = default;
};

struct PipelineInputs {
  uint64_t vertex_key = 0, pixel_key = 0;  // ShaderDesc keys
  uint32_t topology = 4;                   // 1 points, 2 lines, 3 line strip, 4 triangles, 5 triangle strip
  bool colour = false, depth = false;      // surfaces given
  uint32_t colour_format = 0, depth_format = 0;  // host formats (0 when none)
  uint64_t vertex_input_key = 0;
  bool operator==(const PipelineInputs&) const = default;
};

constexpr uint32_t kCullNone = 1, kCullFront = 2, kCullBack = 3;

struct PipelineChoice {
  std::array<uint64_t, 12> words{};  // the key record
  uint32_t cull = kCullNone;
  int32_t constant_bias = 0;
  float slope_bias = 0;
  bool biased = false;  // a polygon offset applies (logged once per pair)
  float bias_offset = 0, bias_scale = 0;  // the registers it came from
};

PipelineChoice ChoosePipeline(const PipelineRegisters& r, const PipelineInputs& in);

// XXH3-64 (seed 0) of the 96-byte little-endian record.
uint64_t PipelineKeyOf(const PipelineChoice& choice);

// Direct3D 12 numbers of the Xenos values.
uint32_t BlendFactorForColour(uint32_t xenos);
uint32_t BlendFactorForAlpha(uint32_t xenos);
uint32_t BlendOpOf(uint32_t xenos);
inline uint32_t CompareFuncOf(uint32_t xenos) { return (xenos & 7) + 1; }
inline uint32_t StencilOpOf(uint32_t xenos) { return (xenos & 7) + 1; }
// False for source ONE, destination ZERO, op ADD in colour and alpha.
inline bool BlendEnabled(uint32_t blend_control) { return (blend_control & 0x1FFF1FFF) != 0x00010001; }
