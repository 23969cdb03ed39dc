/*
 * Turns raw GPU register words into the values a host draw needs, with no state kept between
 * draws. The scissor and the surface row count share one offset helper, so both move, or stay put,
 * under the same top-left bit. The overloads without register arguments only read the register
 * file and hand the words on, which leaves the arithmetic testable on plain numbers. The skip list
 * is the exception: it comes from the environment and is kept for the process.
 */
#include "gpu/draw/draw_rules.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

#include "gpu/command/gpu_register_file.h"

namespace {

// The window offset as it applies to the scissor and the surface rows.
void ScissorOffset(uint32_t window_offset, uint32_t top_left, int32_t* ox, int32_t* oy) {
  // The flag shares the word with the top-left corner, so callers pass that register even when
  // they only want the bottom edge.
  const bool dropped = (top_left >> 31) != 0;
  *ox = dropped ? 0 : FieldX15(window_offset);
  *oy = dropped ? 0 : FieldY15(window_offset);
}

// Corner fields are 15 bits, unsigned.
int32_t CornerX(uint32_t v) { return static_cast<int32_t>(v & 0x7FFF); }
int32_t CornerY(uint32_t v) { return static_cast<int32_t>(v >> 16 & 0x7FFF); }

}  // namespace

ScissorRect ComputeScissor(uint32_t window_offset, uint32_t top_left, uint32_t bottom_right, int32_t width,
                           int32_t height) {
  int32_t ox, oy;
  ScissorOffset(window_offset, top_left, &ox, &oy);
  ScissorRect r;
  r.left = std::max(0, CornerX(top_left) + ox);
  r.top = std::max(0, CornerY(top_left) + oy);
  // The order of the clamps matters: the surface limit comes first and the left edge last, so a
  // right corner of 100 with left at 300 ends at 300, an empty rectangle rather than a negative
  // width.
  r.right = std::max(r.left, std::min(width, std::max(0, CornerX(bottom_right) + ox)));
  r.bottom = std::max(r.top, std::min(height, std::max(0, CornerY(bottom_right) + oy)));
  return r;
}

ScissorRect ComputeScissor(int32_t width, int32_t height) {
  return ComputeScissor(GpuRegisterFile::Read(kRegWindowOffset), GpuRegisterFile::Read(kRegScissorTopLeft),
                        GpuRegisterFile::Read(kRegScissorBottomRight), width, height);
}

int32_t SurfaceRowsNeeded(uint32_t window_offset, uint32_t top_left, uint32_t bottom_right) {
  int32_t ox, oy;
  ScissorOffset(window_offset, top_left, &ox, &oy);
  // No surface height limits this result, unlike the scissor's bottom.
  return std::max(0, CornerY(bottom_right) + oy);
}

int32_t SurfaceRowsNeeded() {
  return SurfaceRowsNeeded(GpuRegisterFile::Read(kRegWindowOffset), GpuRegisterFile::Read(kRegScissorTopLeft),
                           GpuRegisterFile::Read(kRegScissorBottomRight));
}

bool MapPrimitiveType(uint32_t primitive_type, uint32_t* topology, bool* expand) {
  struct Row {
    uint32_t type, topology;
    bool expand;
  };
  static constexpr Row kRows[] = {{1, 1, false}, {2, 2, false}, {3, 3, false}, {4, 4, false},
                                  {5, 4, true},  {6, 5, false}, {13, 4, true}};
  for (const Row& row : kRows) {
    if (row.type == primitive_type) {
      *topology = row.topology;
      *expand = row.expand;
      return true;
    }
  }
  // Both outputs are left untouched here, so a caller may read them only after true.
  return false;
}

DrawViewport ComputeViewport(const float s[6], int32_t offset_x, int32_t offset_y) {
  const float xs = std::fabs(s[0]), ys = std::fabs(s[2]);
  DrawViewport v;
  // The offset is the centre and the scale half the extent: y scale -360 with offset 360 gives y 0
  // and height 720.
  v.x = s[1] - xs + static_cast<float>(offset_x);
  v.y = s[3] - ys + static_cast<float>(offset_y);
  v.width = 2 * xs;
  v.height = 2 * ys;
  // The depth range runs from offset to offset plus scale; a negative scale swaps the ends, so
  // they are sorted.
  v.min_depth = std::min(s[5], s[5] + s[4]);
  v.max_depth = std::max(s[5], s[5] + s[4]);
  return v;
}

uint32_t AlphaTestWord(uint32_t colour_control) {
  const uint32_t function = colour_control & 7;
  if ((colour_control & 8) == 0 || function == 7) return 0;
  return function << 8 | 2;
}

std::vector<uint64_t> ParseSkipShaderKeys(const char* text) {
  std::vector<uint64_t> keys;
  if (!text || !*text) return keys;
  const char* p = text;
  for (;;) {
    while (std::isspace(static_cast<unsigned char>(*p))) ++p;
    // The prefix is skipped only when a digit follows, and the checks run left to right, so none
    // reads past the terminator.
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && std::isxdigit(static_cast<unsigned char>(p[2]))) p += 2;
    uint64_t key = 0;
    while (std::isxdigit(static_cast<unsigned char>(*p))) {
      const char c = *p++;
      // Setting bit 0x20 lowers a letter, so A and a both give 10.
      const uint64_t digit = c <= '9' ? uint64_t(c - '0') : uint64_t((c | 0x20) - 'a' + 10);
      key = key << 4 | digit;
    }
    keys.push_back(key);
    // Tested after the push, so a text ending in a separator goes round once more and adds a 0.
    if (*p == '\0') break;
    ++p;  // the one separating character
  }
  return keys;
}

const std::vector<uint64_t>& LoadSkipShaderKeys() {
  static const std::vector<uint64_t> keys = ParseSkipShaderKeys(std::getenv("VOSK_SKIPSHADER"));
  return keys;
}
