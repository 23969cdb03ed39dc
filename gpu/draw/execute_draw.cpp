#include "gpu/draw/execute_draw.h"

#include <x86intrin.h>

#include "gpu/command/gpu_register_file.h"
#include "gpu/draw/active_shaders.h"
#include "gpu/draw/draw_counters.h"
#include "gpu/draw/draw_rules.h"
#include "gpu/draw/internal_draw.h"
#include "gpu/draw/skip_draw.h"
#include "gpu/renderer/frame_slots.h"
#include "gpu/renderer/renderer_state.h"
#include "gpu/renderer/video_device.h"
#include "gpu/targets/resolve_targets.h"

namespace {
constexpr uint32_t RB_MODECONTROL = 0x2208;
constexpr uint32_t PA_CL_VTE_CNTL = 0x2206;  // bits 0-5: the viewport transform enables
DrawCycles g_cycles;

// A draw of the game's own shaders, as far as draws go today: shaders with
// their translations, the viewport transform on, a primitive the host can
// draw. The vertex input is the next step and not made yet, so every draw
// that gets there is counted under it.
void RunGameDraw(const DrawPacket& p) {
  const ActiveShaderState& shaders = ActiveShaders();
  if (!shaders.vertex->cache_entry || !shaders.pixel->cache_entry) {
    SkipDraw(kSkipNoTranslation);
    return;
  }
  if ((GpuRegisterFile::Read(PA_CL_VTE_CNTL) & 0x3F) != 0x3F) {
    SkipDraw(kSkipScreenSpace);
    return;
  }
  uint32_t topology = 0;
  bool expand = false;
  if (!MapPrimitiveType(p.primitive_type, &topology, &expand)) {
    SkipDraw(kSkipPrimitiveBase + p.primitive_type);
    return;
  }
  SkipDraw(kSkipVertexInput);
}

}  // namespace

DrawCycles TakeDrawCycles() {
  const DrawCycles taken = g_cycles;
  g_cycles = DrawCycles{};
  return taken;
}

void RunDraw(const DrawPacket& p) {
  RendererPhase.exchange("draw");
  ++RunCounters().draws;
  const uint64_t start = __rdtsc();
  if (RendererReady() && p.index_count != 0) {
    const uint32_t mode = GpuRegisterFile::Read(RB_MODECONTROL) & 7;
    if (mode == 6) {
      BeginFrameCommands();
      const uint64_t resolve_start = __rdtsc();
      ResolveEdram();
      ++RunCounters().resolves;
      g_cycles.resolves += __rdtsc() - resolve_start;
    } else if (mode != 4 && mode != 5) {
      SkipDraw(kSkipEdramMode);
    } else if (!ActiveShaders().vertex || !ActiveShaders().pixel) {
      RunInternalDraw(p, mode);
    } else {
      RunGameDraw(p);
    }
  }
  g_cycles.draws += __rdtsc() - start;
  RendererPhase.exchange("command processor");
}
