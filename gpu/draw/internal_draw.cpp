#include "gpu/draw/internal_draw.h"

#include "gpu/xxh3.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "gpu/command/gpu_register_file.h"
#include "gpu/draw/active_shaders.h"
#include "gpu/draw/draw_counters.h"
#include "gpu/draw/skip_draw.h"
#include "gpu/edram/edram_registers.h"
#include "gpu/edram/edram_surface_key.h"
#include "gpu/gpu_endian.h"
#include "gpu/log_once.h"
#include "gpu/renderer/frame_slots.h"
#include "gpu/targets/edram_surfaces.h"
#include "runtime/log/log.h"

namespace {

constexpr uint32_t RB_COLOR_MASK = 0x2104;
constexpr uint32_t RB_DEPTHCONTROL = 0x2200;
constexpr uint32_t RB_BLENDCONTROL = 0x2201;
constexpr uint32_t PA_CL_VTE_CNTL = 0x2206;
constexpr uint32_t RB_STENCILREFMASK = 0x210D;
constexpr uint32_t kRectangleList = 8;

uint32_t Reg(uint32_t index) { return GpuRegisterFile::Read(index); }

float AsFloat(uint32_t v) {
  float f;
  std::memcpy(&f, &v, 4);
  return f;
}

struct PatchedFetch {
  uint32_t constant = 0;  // fetch constant index (two words each)
  uint32_t stride = 0;    // dwords
  int32_t offset = 0;     // dwords
};

// The first vertex fetch of two, four or three 32-bit floats.
bool FirstFloatFetch(const std::vector<uint32_t>& code, PatchedFetch& fetch) {
  if (code.size() < 6) return false;
  for (size_t i = 3; i + 2 < code.size(); i += 3) {
    const uint32_t f0 = code[i], f1 = code[i + 1], f2 = code[i + 2];
    if ((f0 & 0x1F) != 0) continue;
    const uint32_t format = (f1 >> 16) & 0x3F;
    if (format != 37 && format != 38 && format != 57) continue;
    fetch.constant = 3 * ((f0 >> 20) & 0x1F) + ((f0 >> 25) & 3);
    fetch.stride = f2 & 0xFF;
    fetch.offset = static_cast<int32_t>(((f2 >> 8) & 0x7FFFFF) << 9) >> 9;
    return true;
  }
  return false;
}

bool Colour(uint32_t mode) { return mode == 4 && (Reg(RB_COLOR_MASK) & 0xF) != 0; }

void LogKindOnce(const DrawPacket& p, uint32_t mode) {
  const ActiveShaderState& a = ActiveShaders();
  const uint64_t words[3] = {(a.key[0] & 0xFFFFFFFF) | (a.key[1] & 0xFFFFFFFF) << 32,
                             mode | uint64_t{Reg(RB_COLOR_MASK)} << 32,
                             p.primitive_type | uint64_t{Reg(RB_DEPTHCONTROL)} << 32};
  const uint64_t kind = XXH3_64bits(words, sizeof words) | (1ull << 63);
  static OnceSet seen;
  if (!seen.Insert(kind)) return;
  Log("host render: internal draw vs %016llX ps %016llX mode %u prim %u n %u src %u | surf %08X col %08X dep %08X "
      "mask %08X dctl %08X blend %08X vte %08X win %08X %08X | c0 %08X %08X %08X %08X",
      static_cast<unsigned long long>(a.key[0]), static_cast<unsigned long long>(a.key[1]), mode, p.primitive_type,
      p.index_count, p.source_select, Reg(RB_SURFACE_INFO), Reg(RB_COLOR_INFO), Reg(RB_DEPTH_INFO),
      Reg(RB_COLOR_MASK), Reg(RB_DEPTHCONTROL), Reg(RB_BLENDCONTROL), Reg(PA_CL_VTE_CNTL),
      Reg(PA_SC_WINDOW_SCISSOR_TL), Reg(PA_SC_WINDOW_SCISSOR_BR), Reg(kRegPixelAluConstants),
      Reg(kRegPixelAluConstants + 1), Reg(kRegPixelAluConstants + 2), Reg(kRegPixelAluConstants + 3));
}

// VOSK_INTERNALDUMP: the vertex microcode and the vertex fetch constants,
// once per vertex shader key.
void DumpOnce(const PhysicalMemory& memory) {
  static const bool wanted = std::getenv("VOSK_INTERNALDUMP") != nullptr;
  if (!wanted) return;
  const ActiveShaderState& a = ActiveShaders();
  static OnceSet dumped;
  if (!dumped.Insert(a.key[0])) return;
  std::string code;
  char word[16];
  for (uint32_t w : a.vertex_microcode) {
    std::snprintf(word, sizeof word, " %08X", w);
    code += word;
  }
  Log("host render: internal vs %016llX:%s", static_cast<unsigned long long>(a.key[0]), code.c_str());
  std::string text;
  for (uint32_t k = 0; k < 96; ++k) {
    const uint32_t c0 = Reg(kRegFetchConstants + 2 * k);
    if ((c0 & 3) != 3) continue;
    std::snprintf(word, sizeof word, " [%u]", k);
    text += word;
    // Twelve words, only when all of them map.
    if (const uint8_t* bytes = memory.Map(c0 & 0x1FFFFFFC, 48)) {
      for (int i = 0; i < 12; ++i) {
        uint32_t be;
        std::memcpy(&be, bytes + 4 * i, 4);
        std::snprintf(word, sizeof word, " %08X", __builtin_bswap32(be));
        text += word;
      }
    }
    std::snprintf(word, sizeof word, " (f1 %08X)", Reg(kRegFetchConstants + 2 * k + 1));
    text += word;
  }
  Log("host render: vertex fetch constants:%s", text.c_str());
}

}  // namespace

bool FindInternalDrawRect(const PhysicalMemory& memory, InternalRect& rect, float& depth, float colour[4]) {
  PatchedFetch fetch;
  if (!FirstFloatFetch(ActiveShaders().vertex_microcode, fetch)) return false;
  const uint32_t c0 = Reg(kRegFetchConstants + 2 * fetch.constant);
  const uint32_t c1 = Reg(kRegFetchConstants + 2 * fetch.constant + 1);
  if (fetch.stride == 0) return false;
  // Each of the three vertices reads x, y, depth and, with a stride above six
  // dwords, the four colour words: the whole range must map.
  const uint32_t words_read = fetch.stride > 6 ? 7 : 3;
  const int64_t first = int64_t{c0 & 0x1FFFFFFC} + 4 * int64_t{fetch.offset};
  const int64_t bytes = 4 * (2 * int64_t{fetch.stride} + words_read);
  if (first < 0 || first + bytes > 0x100000000ll) return false;
  const uint8_t* data = memory.Map(static_cast<uint32_t>(first), static_cast<uint32_t>(bytes));
  if (!data) return false;
  const uint32_t endian = c1 & 3;
  auto word = [&](uint32_t vertex, uint32_t i) {
    uint32_t raw;
    std::memcpy(&raw, data + 4 * (vertex * fetch.stride + i), 4);
    return AsFloat(GpuEndianSwap(raw, endian));
  };
  float min_x = 0, min_y = 0, max_x = 0, max_y = 0;
  for (uint32_t v = 0; v < 3; ++v) {
    const float x = word(v, 0), y = word(v, 1);
    if (v == 0) {
      min_x = std::min(x, 1e9f);
      min_y = std::min(y, 1e9f);
      max_x = std::max(x, -1e9f);
      max_y = std::max(y, -1e9f);
    } else {
      min_x = std::min(min_x, x);
      min_y = std::min(min_y, y);
      max_x = std::max(max_x, x);
      max_y = std::max(max_y, y);
    }
    depth = word(v, 2);
    for (uint32_t c = 0; c < 4; ++c) colour[c] = fetch.stride > 6 ? word(v, 3 + c) : 0.0f;
  }
  rect.left = static_cast<int32_t>(std::max(min_x, 0.0f));
  rect.top = static_cast<int32_t>(std::max(min_y, 0.0f));
  rect.right = static_cast<int32_t>(std::min(max_x, 8192.0f));
  rect.bottom = static_cast<int32_t>(std::min(max_y, 8192.0f));
  return rect.left < rect.right && rect.top < rect.bottom;
}

void RunInternalDraw(const DrawPacket& p, uint32_t mode) {
  const GuestPhysicalMemory memory;
  LogKindOnce(p, mode);
  DumpOnce(memory);
  const uint32_t depth_control = Reg(RB_DEPTHCONTROL);
  const bool colour_written = Colour(mode);
  const bool depth_written = (depth_control & 6) == 6;
  const bool stencil_written = (depth_control & 0x1C001) == 0x8001;
  const bool aliasing = (depth_control & 0x1C007) == 0x8007;
  FrameCounters& counters = RunCounters();
  if (!colour_written && !depth_written && !stencil_written) {
    ++counters.internal_draws;
    return;
  }
  if (p.primitive_type != kRectangleList) return SkipDraw(kSkipInternalShader);
  InternalRect rect;
  float depth = 1.0f;
  float colour[4] = {0, 0, 0, 0};
  if (!FindInternalDrawRect(memory, rect, depth, colour)) return SkipDraw(kSkipInternalShader);
  BeginFrameCommands();
  EdramState& e = Edram();
  if (e.strips.active() && e.strips.strip_offset() == 0 && !e.strips.resolved_in_strip())
    StopStripMerging("a clear within the scene");
  const uint32_t surface_info = Reg(RB_SURFACE_INFO);
  const uint32_t pitch = SurfacePitch(surface_info);
  if (pitch == 0) return SkipDraw(kSkipInternalShader);
  const uint32_t msaa = SurfaceMsaaMode(surface_info);

  const uint32_t tl = Reg(PA_SC_WINDOW_SCISSOR_TL), br = Reg(PA_SC_WINDOW_SCISSOR_BR);
  const int32_t window_y = SignedField15(Reg(PA_SC_WINDOW_OFFSET), 16);
  const int32_t oy = (tl & 0x80000000u) == 0 ? window_y : 0;
  const int32_t vy = (Reg(PA_SU_SC_MODE_CNTL) & 0x10000) ? window_y : 0;
  const int32_t scissor_top = static_cast<int32_t>((tl >> 16) & 0x7FFF) + oy;
  const int32_t scissor_bottom = std::max(0, static_cast<int32_t>((br >> 16) & 0x7FFF) + oy);
  const int32_t top = std::max({0, scissor_top, rect.top + vy});
  const int32_t bottom = std::min(scissor_bottom, rect.bottom + vy);
  if (bottom <= top) {
    ++counters.internal_draws;
    return;
  }
  EdramClear base;
  base.pitch = pitch;
  base.msaa_mode = msaa;
  base.top_row = static_cast<uint32_t>(top);
  base.bottom_row = static_cast<uint32_t>(bottom);
  if (colour_written) {
    const uint32_t info = Reg(RB_COLOR_INFO);
    const uint32_t format = FoldColourFormat((info >> 16) & 0xF);
    EdramClear c = base;
    uint32_t packed = 0;
    const ClearColour given{colour[0], colour[1], colour[2], colour[3]};
    if (PackClearColour(given, format, packed)) {
      c.colour = ConvertClearValue(packed, format);
      c.packed = packed;
    } else {
      c.colour = given;
    }
    c.base_tile = info & 0xFFF;
    c.wide = (info & 0xD0000) == 0x50000 || format == 15;
    c.edram_format = format;
    c.depth_value = 0.0f;
    ClearEdram(c);
  }
  const uint32_t depth_base = Reg(RB_DEPTH_INFO) & 0xFFF;
  const float depth_value = depth > 0.0f ? std::min(depth, 1.0f) : 0.0f;  // NaN gives 0
  const uint32_t stencil_value = Reg(RB_STENCILREFMASK) & 0xFF;
  if (depth_written || stencil_written) {
    EdramClear d = base;
    d.base_tile = depth_base;
    d.depth = true;
    d.colour = {0, 0, 0, 1};
    d.depth_value = depth_value;
    d.stencil_value = stencil_value;
    d.clear_depth = depth_written;
    d.clear_stencil = stencil_written;
    ClearEdram(d);
  }
  if (aliasing) {
    // Colour surfaces sharing the depth buffer's tiles receive the packed
    // depth-stencil word in their own format.
    EdramClear a = base;
    a.base_tile = depth_base;
    a.edram_format = 0xFFFFFFFF;
    a.packed = static_cast<uint32_t>(depth_value * 16777215.0 + 0.5) << 8 | stencil_value;
    a.depth_value = 0.0f;
    ClearEdram(a);
  }
  ++counters.internal_draws;
}
