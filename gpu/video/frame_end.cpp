#include "gpu/video/frame_end.h"

#include <x86intrin.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "gpu/renderer/frame_slots.h"
#include "gpu/renderer/renderer_state.h"
#include "gpu/renderer/video_device.h"
#include "gpu/draw/execute_draw.h"
#include "gpu/draw/skip_draw.h"
#include "gpu/pipelines/get_pipeline.h"
#include "gpu/diagnostics/draw_capture.h"
#include "gpu/diagnostics/framelog.h"
#include "gpu/diagnostics/r32_dump.h"
#include "gpu/targets/edram_surfaces.h"
#include "gpu/targets/resolve_snapshot.h"
#include "gpu/targets/resolve_targets.h"
#include "gpu/textures/texture_eviction.h"
#include "gpu/video/frame_capture.h"
#include "gpu/video/frame_report.h"
#include "gpu/video/present_frame.h"
#include "gpu/video/renderer_calls_standin.h"
#include "gpu/video/renderer_entry.h"
#include "gpu/video/video_objects.h"
#include "runtime/kernel/time/guest_time.h"
#include "runtime/log/log.h"

namespace {
FrontTextureSource g_front_source = nullptr;

// What the periodic report says, reset by each report.
FrameStatistics g_stats;
int64_t g_last_report_ns = 0;
uint64_t g_last_report_cycles = 0;

// Write-backs ask the device start's own check whether the device is gone.
const bool g_removed_check_set = (SetDeviceRemovedCheck(&CheckDeviceRemoved), true);

int64_t ReportPeriodNs() {
  static const int64_t period = std::getenv("VOSK_PROFILE") != nullptr ? 1000000000LL : 30000000000LL;
  return period;
}

// The draws' statistics since the last frame end join the frame's.
void AddDrawCycles(FrameStatistics& s) {
  const DrawCycles d = TakeDrawCycles();
  s.draws += d.draws;
  s.indices += d.indices;
  s.vertex_upload += d.vertex_upload;
  s.textures += d.textures;
  s.constants += d.constants;
  s.recording += d.recording;
  s.resolves += d.resolves;
  s.draw_count += d.draw_count;
  s.vertex_bytes += d.vertex_bytes;
}

void Report(int64_t now, uint64_t cycles_now) {
  FrameStatistics& s = g_stats;
  s.frames += 1;
  if (g_last_report_ns == 0) {
    g_last_report_ns = now;
    g_last_report_cycles = cycles_now;
  }
  if (now - g_last_report_ns <= ReportPeriodNs()) return;
  const double seconds = static_cast<double>(now - g_last_report_ns) / 1e9;
  Log("%s", FrameRateLine(s, seconds, cycles_now - g_last_report_cycles).c_str());
  ResolveState& resolves = Resolves();
  if (resolves.synchronous_write_backs != 0) {
    std::string list;
    char entry[96];
    for (const RecentWriteBack& r : resolves.recent) {
      std::snprintf(entry, sizeof entry, " %08X %ux%u streak %u run %u;", r.address, r.size >> 16, r.size & 0xFFFF,
                    r.uses, r.consecutive_frames);
      list += entry;
    }
    Log("host render: waited for %u resolves to write to guest memory:%s", resolves.synchronous_write_backs,
        list.c_str());
  }
  Edram().strips.ReportAndResetCounters();
  if (std::getenv("VOSK_PROFILE") != nullptr) {
    const std::string changed = TextureChangesLine();
    if (!changed.empty()) Log("%s", changed.c_str());
  }
  ClearTextureChanges();
  resolves.synchronous_write_backs = 0;
  resolves.recent.clear();
  s = FrameStatistics{};
  g_last_report_ns = now;
  g_last_report_cycles = cycles_now;
}
}  // namespace

void SetFrontTextureSource(FrontTextureSource source) { g_front_source = source; }


void EndFrame(uint32_t front_buffer) {
  RecordFrameEnd(front_buffer);
  if (!RendererReady()) return;
  RendererState& r = Renderer();
  const uint64_t start = __rdtsc();
  BeginFrameCommands();
  r.frame_number += 1;
  FramelogFrameEnd();
  DrawCaptureFrameEnd();
  ReadFrameCaptureSettings();
  AddDrawCycles(g_stats);
  const TextureTicks texture_ticks = TakeTextureTicks();
  g_stats.texture_hashing += texture_ticks.hashing;
  g_stats.texture_uploads += texture_ticks.uploads;
  uint32_t width = 0, height = 0;
  gfx::Texture* front = g_front_source ? g_front_source(front_buffer, &width, &height)
                                       : FrontResolveTexture(front_buffer, &width, &height);
  if (!front) width = height = 0;
  // A snapshot of VOSK_SNAPRESOLVE is shown in place of the front buffer.
  // Laid over it before the capture, so a captured frame shows it too.
  ShowResolveSnapshot(*r.slots[r.current_slot].list, front, width, height);
  const bool captured = CaptureFrame(*r.slots[r.current_slot].list, front, width, height, r.frame_number);
  CaptureR32(*r.slots[r.current_slot].list, captured);
  RendererPhase.exchange("present");
  // Any merge ends with the frame; one whose second strip never came is stopped.
  Edram().strips.EndFrame(r.frame_number);
  const uint64_t present_start = __rdtsc();
  PresentFrame(*r.slots[r.current_slot].list, front, width, height, r.current_slot);
  // Captures and dumps are read once this frame's own commands have run.
  const bool dumps = !Resolves().dumps.empty();
  if (captured || dumps) WaitFrameFence(r.current_slot);
  // The other slot becomes current once its frame has finished; what that
  // frame deferred is released.
  SwapFrameSlots();
  // The write-backs recorded in the frame whose fence was just waited for.
  EndFrameResolves();
  EvictTextures(r.frame_number);
  g_stats.present_wait += __rdtsc() - present_start;
  Report(NowNs(), __rdtsc());
  if (captured) LogR32RowAverages();
  ClearFrameCommandsBegun();
  if (dumps) WriteResolveDumps(r.frame_number);
  if (captured) SaveCapturedFrame(r.frame_number);
  FrameCounters& c = RunCounters();
  c.frames_ended += 1;
  if (c.frames_ended % 600 == 0) {
    uint32_t used = 0, budget = 0;
    QueryVideoMemory(&used, &budget);
    Log("host render: %u frames, %llu draws, %llu internal, %llu resolves, %llu skipped, %zu pipelines, "
        "%zu textures, %zu surfaces, %zu resolved; video memory %u of %u MB",
        static_cast<uint32_t>(c.frames_ended), static_cast<unsigned long long>(c.draws),
        static_cast<unsigned long long>(c.internal_draws), static_cast<unsigned long long>(c.resolves),
        static_cast<unsigned long long>(c.skipped), PipelineCache().pipelines.size(), CachedTextureCount(), Edram().surfaces.size(),
        Resolves().by_address.size(), used, budget);
    if (c.frames_ended % 3000 == 0) LogSkippedDraws();
  }
  g_stats.swap += __rdtsc() - start;
}
