// Render-backend and scissor registers that the EDRAM arithmetic reads
// (indices into the GPU register file), and the small field decoders.
#pragma once
#include <cstdint>

constexpr uint32_t RB_SURFACE_INFO = 0x2000;
constexpr uint32_t RB_COLOR_INFO = 0x2001;
constexpr uint32_t RB_DEPTH_INFO = 0x2002;
constexpr uint32_t RB_COLOR1_INFO = 0x2003;
constexpr uint32_t RB_COLOR2_INFO = 0x2004;
constexpr uint32_t RB_COLOR3_INFO = 0x2005;
constexpr uint32_t PA_SC_WINDOW_OFFSET = 0x2080;
constexpr uint32_t PA_SC_WINDOW_SCISSOR_TL = 0x2081;
constexpr uint32_t PA_SC_WINDOW_SCISSOR_BR = 0x2082;
constexpr uint32_t PA_SU_SC_MODE_CNTL = 0x2205;
constexpr uint32_t RB_COPY_CONTROL = 0x2318;
constexpr uint32_t RB_COPY_DEST_BASE = 0x2319;
constexpr uint32_t RB_COPY_DEST_PITCH = 0x231A;
constexpr uint32_t RB_COPY_DEST_INFO = 0x231B;
constexpr uint32_t RB_DEPTH_CLEAR = 0x231D;
constexpr uint32_t RB_COLOR_CLEAR = 0x231E;

// A signed 15-bit field at bit `shift`.
inline int32_t SignedField15(uint32_t value, uint32_t shift) {
  return static_cast<int32_t>((value >> shift) << 17) >> 17;
}

inline uint32_t SurfacePitch(uint32_t surface_info) { return surface_info & 0x3FFF; }
inline uint32_t SurfaceMsaaMode(uint32_t surface_info) { return (surface_info >> 16) & 3; }

// The registers one draw's strip and scissor decisions read.
struct ScissorRegisters {
  uint32_t surface_info = 0;   // RB_SURFACE_INFO
  uint32_t depth_info = 0;     // RB_DEPTH_INFO
  uint32_t window_offset = 0;  // PA_SC_WINDOW_OFFSET
  uint32_t scissor_tl = 0;     // PA_SC_WINDOW_SCISSOR_TL
  uint32_t scissor_br = 0;     // PA_SC_WINDOW_SCISSOR_BR
  uint32_t sc_mode_cntl = 0;   // PA_SU_SC_MODE_CNTL
};
