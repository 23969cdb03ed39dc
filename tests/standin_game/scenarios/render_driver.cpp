// The game's sound as the render-driver interface carries it: the entry
// registers a client whose callback (on the host's "audio" thread) writes a
// known block into guest memory and submits it; the entry sleeps, then
// unregisters the client and answers how often the callback ran, or
// 0xBAD00000 + the failed step.
#include <atomic>
#include <cstdlib>
#include <cstring>

#include "runtime/memory/guest_bytes.h"
#include "tests/standin_game/standin.h"

namespace {
std::atomic<uint32_t> g_calls{0};

uint32_t FloatBits(float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, 4);
  return bits;
}
}  // namespace

STANDIN_FUNCTION(standin::kRenderCallbackOffset, RenderCallback) {
  const uint32_t frame = LoadBE32(base + static_cast<uint32_t>(ctx.r3));
  for (int c = 0; c < 6; ++c) {
    for (int i = 0; i < 256; ++i) {
      StoreBE32(base + frame + 1024 * c + 4 * i, FloatBits(standin::StandinAudioSample(c, i)));
    }
  }
  ctx.r3 = 0;
  ctx.r4 = frame;
  standin::CallImport(ctx, base, "XAudioSubmitRenderDriverFrame");
  g_calls.fetch_add(1);
}

STANDIN_SCENARIO(render_driver) {
  const char* ms_text = std::getenv(standin::kAudioRunMsVariable);
  const long run_ms = ms_text ? std::strtol(ms_text, nullptr, 10) : 5500;

  ctx.r3 = 8 + 4 + 8 + 6144;
  standin::CallImport(ctx, base, "ExAllocatePool");
  const uint32_t block = static_cast<uint32_t>(ctx.r3);
  if (block == 0) return void(ctx.r3 = 0xBAD00001);
  const uint32_t record = block, id_word = block + 8, timeout = block + 16, frame = block + 32;
  StoreBE32(base + record, standin::MainCode(standin::kRenderCallbackOffset));
  StoreBE32(base + record + 4, frame);

  ctx.r3 = record;
  ctx.r4 = id_word;
  standin::CallImport(ctx, base, "XAudioRegisterRenderDriverClient");
  if (ctx.r3 != 0) return void(ctx.r3 = 0xBAD00002);
  const uint32_t driver = LoadBE32(base + id_word);

  StoreBE64(base + timeout, static_cast<uint64_t>(-run_ms * 10000ll));
  ctx.r3 = 1;
  ctx.r4 = 0;
  ctx.r5 = timeout;
  standin::CallImport(ctx, base, "KeDelayExecutionThread");

  ctx.r3 = driver;
  standin::CallImport(ctx, base, "XAudioUnregisterRenderDriverClient");
  ctx.r3 = g_calls.load();
}
