/*
 * Turns draw facts and live GPU registers into log lines for the draws the frame log selects. The
 * environment is read once into a shared state, and UpdateGate copies what matters of it into
 * g_framelog_gate, which the inline FramelogActive compares before it falls back to
 * FramelogActiveOtherwise. The header, clear and recorded-draw functions log without asking again,
 * so their caller has to check first. The frame end counts down remote requests and refreshes the
 * gate for the next frame.
 */
#include "gpu/diagnostics/framelog.h"

#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_set>

#include "gpu/command/gpu_register_file.h"
#include "gpu/diagnostics/framelog_text.h"
#include "gpu/renderer/renderer_state.h"
#include "gpu/targets/resolve_targets.h"
#include "gpu/xxh3.h"
#include "runtime/log/log.h"
#include "services/xam/remote/remote_control.h"

namespace {

constexpr uint32_t PA_SC_WINDOW_SCISSOR_BR = 0x2082, RB_DEPTHCONTROL = 0x2200, RB_ALPHA_REF = 0x210E;

struct FramelogState {
  bool read = false;
  int32_t frame = -1;   // VOSK_FRAMELOG
  int32_t height = 0;   // VOSK_LOGHEIGHT
  uint32_t countdown = 0;
  std::unordered_set<uint64_t> pixel_keys_dumped;
  std::unordered_set<uint64_t> pairs_logged;
};

// Resolves of logged draws are dumped as well.
const bool g_check_set = (SetFramelogCheck(&FramelogActive), true);

// Allocated once and not freed, so a late caller during static destruction still finds it intact.
FramelogState& State() {
  static auto* state = new FramelogState();
  return *state;
}

// The per-draw check's copy of the settings, after they or the countdown change.
void UpdateGate(const FramelogState& s) {
  // A negative setting becomes UINT64_MAX, so the inline compare does not match on it. While the
  // settings are unread, other stays true, which sends the first check on to Settings.
  g_framelog_gate.frame = s.frame >= 0 ? static_cast<uint64_t>(s.frame) : UINT64_MAX;
  g_framelog_gate.other = !s.read || s.countdown != 0 || s.height != 0;
}

FramelogState& Settings() {
  FramelogState& s = State();
  if (!s.read) {
    // Set before UpdateGate, which would otherwise see unread settings and leave the gate's slow
    // path open.
    s.read = true;
    const char* frame = std::getenv("VOSK_FRAMELOG");
    const char* height = std::getenv("VOSK_LOGHEIGHT");
    s.frame = frame ? std::atoi(frame) : -1;
    s.height = height ? std::atoi(height) : 0;
    UpdateGate(s);
  }
  return s;
}

uint32_t Reg(uint32_t index) { return GpuRegisterFile::Read(index); }
double RegFloat(uint32_t index) { return static_cast<double>(std::bit_cast<float>(Reg(index))); }

// Each constant is four consecutive registers, so c5 starts at base + 20. The zero test is on raw
// bits: a constant holding -0.0 has a bit set and is logged.
void LogConstants(const char* stage, uint32_t base, uint64_t key) {
  for (uint32_t c = 0; c < 256; ++c) {
    const uint32_t at = base + 4 * c;
    if ((Reg(at) | Reg(at + 1) | Reg(at + 2) | Reg(at + 3)) == 0) continue;
    Log("framelog const %016llX %s c%u: %g %g %g %g", static_cast<unsigned long long>(key), stage, c, RegFloat(at),
        RegFloat(at + 1), RegFloat(at + 2), RegFloat(at + 3));
  }
}

}  // namespace

FramelogGate g_framelog_gate;

bool FramelogActiveOtherwise() {
  FramelogState& s = Settings();
  if (s.countdown != 0) return true;
  // Compared as signed 64-bit, so the off value -1 equals no frame number.
  if (static_cast<int64_t>(Renderer().frame_number) == s.frame) return true;
  // The scissor bottom is bits 16 to 30: 0x02D00500 gives 0x2D0, a height of 720.
  return s.height != 0 && static_cast<int32_t>(Reg(PA_SC_WINDOW_SCISSOR_BR) >> 16 & 0x7FFF) == s.height;
}

// Matches the exact key; an address further inside a target's memory is not found.
bool IsResolveTarget(uint32_t address) { return Resolves().by_address.count(address) != 0; }

void FramelogDrawHeader(const char* kind, uint32_t mode, uint32_t primitive, uint32_t count, const int32_t rect[4]) {
  // The number after # is the count of resolves so far in this frame, which places the draw
  // between them.
  const std::string name = DrawNameText(kind, mode, primitive, count, Resolves().resolves_this_frame, rect);
  Log("framelog %s: cmask %X dctl %08X blend %08X stref %06X | surf %08X col %08X dep %08X winofs %08X scTL %08X "
      "scBR %08X mode %08X vte %08X vp %g %g %g %g | copy %08X dst %08X pitch %08X info %08X | clear %08X %08X "
      "vpz %g %g colctl %08X offset %g %g / %g %g",
      name.c_str(), Reg(0x2104) & 0xF, Reg(0x2200), Reg(0x2201), Reg(0x210D) & 0xFFFFFF, Reg(0x2000), Reg(0x2001),
      Reg(0x2002), Reg(0x2080), Reg(0x2081), Reg(0x2082), Reg(0x2205), Reg(0x2206), RegFloat(0x210F),
      RegFloat(0x2110), RegFloat(0x2111), RegFloat(0x2112), Reg(0x2318), Reg(0x2319), Reg(0x231A), Reg(0x231B),
      Reg(0x231E), Reg(0x231F), RegFloat(0x2113), RegFloat(0x2114), Reg(0x2202), RegFloat(0x2380),
      RegFloat(0x2381), RegFloat(0x2382), RegFloat(0x2383));
}

void FramelogInternalClear(float depth, const float colour[4], uint64_t pixel_key,
                           const std::vector<uint32_t>& pixel_microcode) {
  Log("framelog   clear z %g, colour %g %g %g %g", static_cast<double>(depth), static_cast<double>(colour[0]),
      static_cast<double>(colour[1]), static_cast<double>(colour[2]), static_cast<double>(colour[3]));
  // The set outlives the frame, so a key's words appear once per run, while the clear line above
  // is written on each call.
  if (!State().pixel_keys_dumped.insert(pixel_key).second) return;
  std::string words;
  char word[16];
  for (uint32_t w : pixel_microcode) {
    std::snprintf(word, sizeof word, " %08X", w);
    words += word;
  }
  Log("framelog   internal ps %016llX:%s", static_cast<unsigned long long>(pixel_key), words.c_str());
}

void FramelogRecordedDraw(const RecordedDrawFacts& d) {
  // Vertex lines need bit 0 of RB_DEPTHCONTROL set and a mapped upload buffer; textures and
  // constants below are logged regardless.
  if ((Reg(RB_DEPTHCONTROL) & 1) && d.upload) {
    for (uint32_t b = 0; b < d.buffer_count; ++b) {
      const DrawBufferFacts& buffer = d.buffers[b];
      // A zero stride would pass the size test below for all four vertices and log four lines
      // without words.
      if (buffer.stride == 0) continue;
      // Stops after four vertices or at the last whole one: 60 bytes at stride 24 give two, since
      // 72 exceeds 60. The 64-bit product cannot wrap.
      for (uint32_t k = 0; k < 4 && uint64_t{k + 1} * buffer.stride <= buffer.size; ++k) {
        uint32_t words[64];
        // Capped by the local array; a stride of 30 gives 7 words and leaves out the last two
        // bytes.
        const uint32_t count = std::min<uint32_t>(buffer.stride / 4, 64);
        std::memcpy(words, d.upload + buffer.offset + uint64_t{k} * buffer.stride, count * 4);
        Log("framelog   vertex %u:%s (alpha reference %g)", k, VertexWordsText(words, count).c_str(),
            RegFloat(RB_ALPHA_REF));
      }
    }
  }
  for (uint32_t t = 0; t < d.texture_count; ++t) {
    const DrawTextureFacts& tex = d.textures[t];
    uint32_t w[6];
    // Read from the live registers, not from the facts, so this has to run before later commands
    // overwrite the fetch constants.
    for (uint32_t i = 0; i < 6; ++i) w[i] = Reg(kRegFetchConstants + 6 * tex.fetch + i);
    const uint32_t base = w[1] & 0xFFFFF000;
    // Width and height are stored less one: a third word of 0x0059E4FF holds 1279 and 719 and
    // prints as 1280x720.
    Log("framelog   tex %u: base %08X fmt %u size %ux%u swz %03X%s -> %u | %08X %08X %08X %08X %08X %08X", tex.fetch,
        base, w[1] & 0x3F, (w[2] & 0x1FFF) + 1, (w[2] >> 13 & 0x1FFF) + 1, w[3] >> 1 & 0xFFF,
        IsResolveTarget(base) ? " (resolved)" : "", tex.slot, w[0], w[1], w[2], w[3], w[4], w[5]);
  }
  const uint64_t keys[2] = {d.vertex_key, d.pixel_key};
  // One hash stands for the pair. A later draw with the same two shaders logs no constants, even
  // if their values have changed.
  if (State().pairs_logged.insert(XXH3_64bits(keys, sizeof keys)).second) {
    LogConstants("vs", kRegAluConstants, d.vertex_key);
    LogConstants("ps", kRegPixelAluConstants, d.pixel_key);
  }
  Log("framelog   drawn: vs %016llX ps %016llX", static_cast<unsigned long long>(d.vertex_key),
      static_cast<unsigned long long>(d.pixel_key));
}

// Asks FramelogActive itself, so a caller may report a skipped draw without checking.
void FramelogSkipped(const char* reason) {
  if (FramelogActive()) Log("framelog   skipped: %s", reason);
}

void FramelogFrameEnd() {
  FramelogState& s = Settings();
  const uint32_t ended = Renderer().frame_number - 1;  // the frame whose draws were logged
  // The old countdown is spent before a new request is taken. A request of 2 therefore covers the
  // next two whole frames: their ends take it to 1, then 0. If the ended frame is also the
  // configured one, the else keeps it to one end line.
  if (s.countdown != 0) {
    Log("framelog end of frame %u", ended);
    --s.countdown;
  } else if (s.frame >= 0 && ended == static_cast<uint32_t>(s.frame)) {
    Log("framelog end of frame %u", ended);
  }
  const uint32_t requested = TakeRemoteFrameLog();
  // A new request replaces what is left of the previous one; zero leaves it alone.
  if (requested != 0) s.countdown = requested;
  UpdateGate(s);
}

void SetFramelogSettingsForTests(int32_t frame, int32_t height) {
  FramelogState& s = State();
  s = FramelogState();
  s.read = true;
  s.frame = frame;
  s.height = height;
  UpdateGate(s);
}
