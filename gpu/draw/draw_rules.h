// The rules of a game draw that are plain arithmetic on register values:
// the scissor, the rows a surface needs, the host primitive topology, the
// viewport, the alpha-test word of the draw's constants and the list of
// shader keys whose draws are skipped. Each has a form that takes the
// register values and one that reads the register file.
#pragma once
#include <cstdint>
#include <vector>

// Window offset (register 0x2080) and scissor corners (0x2081, 0x2082).
constexpr uint32_t kRegWindowOffset = 0x2080, kRegScissorTopLeft = 0x2081, kRegScissorBottomRight = 0x2082;
constexpr uint32_t kRegViewportXScale = 0x210F;  // then x offset, y scale, y offset, z scale, z offset
constexpr uint32_t kRegColourControl = 0x2202;

// x: bits 0-14, y: bits 16-30, each a signed 15-bit number.
inline int32_t FieldX15(uint32_t v) { return static_cast<int32_t>(v << 17) >> 17; }
inline int32_t FieldY15(uint32_t v) { return static_cast<int32_t>(v << 1) >> 17; }

struct ScissorRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// The scissor of a draw on a surface of width x height: the corners moved by
// the window offset unless bit 31 of the top-left register drops it, clamped
// to the surface, never inverted.
ScissorRect ComputeScissor(uint32_t window_offset, uint32_t top_left, uint32_t bottom_right, int32_t width,
                           int32_t height);
ScissorRect ComputeScissor(int32_t width, int32_t height);

// Rows of the surface the scissor's bottom reaches (offset as for the scissor).
int32_t SurfaceRowsNeeded(uint32_t window_offset, uint32_t top_left, uint32_t bottom_right);
int32_t SurfaceRowsNeeded();

// The host topology (1 point list, 2 line list, 3 line strip, 4 triangle
// list, 5 triangle strip) of a Xenos primitive type, and whether its indices
// are expanded (triangle fans and quad lists become triangle lists); false
// for a type the host can't draw.
bool MapPrimitiveType(uint32_t primitive_type, uint32_t* topology, bool* expand);

struct DrawViewport {
  float x = 0, y = 0, width = 0, height = 0, min_depth = 0, max_depth = 0;
};
// From the six viewport floats (x scale, x offset, y scale, y offset, z
// scale, z offset) and the vertex offset: scales taken by their size, so a
// negative y scale still gives a positive height.
DrawViewport ComputeViewport(const float scale_offset[6], int32_t offset_x, int32_t offset_y);

// Word 0 of the draw's b3 constant block: (alpha function << 8) | 2 when the
// alpha test is on (colour control bit 3) and its function is not "always"
// (7); else 0.
uint32_t AlphaTestWord(uint32_t colour_control);

// The keys of VOSK_SKIPSHADER: hexadecimal numbers (white space before each
// skipped, an optional 0x) parted by any one character; a number without
// digits reads as 0; an empty text gives none.
std::vector<uint64_t> ParseSkipShaderKeys(const char* text);
// Read from the environment once; later calls answer the same list.
const std::vector<uint64_t>& LoadSkipShaderKeys();
