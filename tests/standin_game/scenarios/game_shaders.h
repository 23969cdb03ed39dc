// The game's own shaders as the video scenarios create them: the stand-in
// vertex shader (fetches of POSITION and TEXCOORD0 at instructions 0 and 1,
// left blank, then one plain instruction) and the pixel shaders whose
// translations the demo's shaders.bin holds, passed to the game's
// shader-creation entry from guest memory.
#pragma once
#include <windows.h>

#include <string>

#include "tests/standin_game/scenarios/video_setup.h"
#include "tests/support/xenos_blob_writer.h"

namespace standin_video {

constexpr uint32_t kBlankFetch[3] = {0xC8000000, 0x00000000, 0x02000000};

inline uint32_t ShaderEntry() {
  for (const binding_list::HookRow& hook : binding_list::kHooks) {
    if (hook.guest == 0x88093740 || hook.guest == 0x82387AE0) return hook.guest;
  }
  return 0;
}

inline testkit::XenosBlobFields VertexBlob() {
  testkit::XenosBlobFields v;
  v.vertex = true;
  v.microcode.assign(kBlankFetch, kBlankFetch + 3);
  v.microcode.insert(v.microcode.end(), kBlankFetch, kBlankFetch + 3);
  v.microcode.insert(v.microcode.end(), {1, 2, 3});
  v.fetches = {{0, 0, 0}, {5, 0, 1}};
  return v;
}

// The pixel shader writing pixel constant c0.
inline testkit::XenosBlobFields ColourPixelBlob() {
  testkit::XenosBlobFields p;
  p.microcode = {0x00000011, 0x00000012, 0x00000013};
  return p;
}

// The pixel shader sampling texture fetch 0 at TEXCOORD0.
inline testkit::XenosBlobFields TexturedPixelBlob() {
  testkit::XenosBlobFields p;
  p.microcode = {0x00000021, 0x00000022, 0x00000023};
  p.samplers = {{0, 1}};
  return p;
}

// Writes a blob into guest memory and passes it to the creation entry.
inline bool CreateShader(PPCContext& ctx, uint8_t* base, const testkit::XenosBlobFields& fields) {
  const std::string blob = testkit::MakeXenosShaderBlob(fields);
  const uint32_t at = AllocPhysical(ctx, base, static_cast<uint32_t>(blob.size()));
  if (!at || !ShaderEntry()) return false;
  std::memcpy(base + at, blob.data(), blob.size());
  ctx.r3 = at;
  ctx.r4 = 0;
  ctx.r5 = 0;
  standin::CallHooked(ctx, base, ShaderEntry());
  return true;
}

// The frame's surface: colour 1280 wide at tile 0, depth elsewhere, no
// window offset, the scissor over 1280x720, colour writes on, depth off.
inline void SurfaceRegisters(Ring& ring) {
  ring.Registers(0x2000, {1280, 0, 0x200});
  ring.Registers(0x2080, {0, 0, 1280 | 720u << 16});
  ring.Registers(0x2208, {4});
  ring.Registers(0x2104, {0xF});
  ring.Registers(0x2200, {0});
}

// The game draws' screen state: 1280x720 with a negative y scale, the
// vertex transform bits all set.
inline void GameViewport(Ring& ring) {
  ring.Registers(0x2201, {0x00010001});
  ring.Registers(0x2206, {0x3F});
  ring.Registers(0x210F, {FloatBits(640), FloatBits(640), FloatBits(-360), FloatBits(360), FloatBits(1), 0});
}

// The frame resolved into the front buffer (8_8_8_8, endian mode 2), VdSwap
// with the front buffer's fetch constant at `fetch`, the ring published.
inline void ResolveFrontAndSwap(PPCContext& ctx, uint8_t* base, Ring& ring, uint32_t front_physical,
                                uint32_t fetch) {
  ring.Registers(0x2208, {6});
  ring.Registers(0x2318, {0, front_physical, 1280 | 720u << 16, 6u << 7 | 2});
  ring.Draw();
  ring.KeepTogether(64);
  Import(ctx, base, "VdSwap", {ring.here(), fetch});
  ring.Skip(64);
  ring.Publish();
}

}  // namespace standin_video
