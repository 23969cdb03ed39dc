/*
 * Routes one draw packet by the low three bits of the mode register: 6 resolves, 4 and 5 draw,
 * anything else is skipped with a reason. Every packet is counted and timed, even one with no
 * indices or one arriving before the renderer is ready.
 */
#include "gpu/draw/execute_draw.h"

#include <x86intrin.h>

#include "gpu/command/gpu_register_file.h"
#include "gpu/draw/active_shaders.h"
#include "gpu/draw/draw_diagnostics.h"
#include "gpu/draw/draw_counters.h"
#include "gpu/draw/game_draw.h"
#include "gpu/draw/internal_draw.h"
#include "gpu/draw/skip_draw.h"
#include "gpu/diagnostics/framelog.h"
#include "gpu/renderer/frame_slots.h"
#include "gpu/renderer/renderer_state.h"
#include "gpu/renderer/video_device.h"
#include "gpu/targets/resolve_targets.h"

namespace {
constexpr uint32_t RB_MODECONTROL = 0x2208;

}  // namespace

void RunDraw(const DrawPacket& p) {
  RendererPhase.exchange("draw");
  ++RunCounters().draws;
  DrawCycles& cycles = PeriodDrawCycles();
  ++cycles.draw_count;
  const uint64_t start = __rdtsc();
  if (RendererReady() && p.index_count != 0) {
    const uint32_t mode = GpuRegisterFile::Read(RB_MODECONTROL) & 7;
    if (FramelogActive()) LogDrawHeader(p, mode);
    if (mode == 6) {
      BeginFrameCommands();
      const uint64_t resolve_start = __rdtsc();
      ResolveEdram();
      ++RunCounters().resolves;
      // These cycles are also part of the draw total added at the end, so the two must not be
      // summed.
      cycles.resolves += __rdtsc() - resolve_start;
    } else if (mode != 4 && mode != 5) {
      SkipDraw(kSkipEdramMode);
    } else if (!ActiveShaders().vertex || !ActiveShaders().pixel) {
      // One missing shader of the pair is enough to take this path.
      RunInternalDraw(p, mode);
    } else {
      RunGameDraw(p);
    }
  }
  cycles.draws += __rdtsc() - start;
  RendererPhase.exchange("command processor");
}
