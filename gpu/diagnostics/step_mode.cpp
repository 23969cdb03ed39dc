/*
 * Finds the draw that loses the device by flushing after each stepped draw and asking about
 * removal before and after. The inline check compares the frame number with g_step_gate and then
 * calls StepModeActiveOtherwise, which reads the environment on first use. StepAfterDraw logs the
 * draw's facts at the first removal that its own flush brings to light.
 */
#include "gpu/diagnostics/step_mode.h"

#include <cstdlib>

#include "gpu/command/gpu_register_file.h"
#include "gpu/diagnostics/framelog.h"
#include "gpu/renderer/renderer_state.h"
#include "gpu/targets/flush_commands.h"
#include "gpu/targets/resolve_targets.h"
#include "runtime/log/log.h"

namespace {

struct StepState {
  bool read = false;
  uint32_t first_frame = 0xFFFFFFFF;  // VOSK_STEPDRAWS as unsigned; -1 when unset
  bool removal_seen = false;
  uint64_t flushes = 0;
};

StepState& State() {
  static StepState state;
  return state;
}

// Most values come from the recorded facts, but the texture fetch constants are read from the live
// registers, so they are right only until later commands change them.
void Describe(const RecordedDrawFacts& d) {
  Log("step: frame %u draw %llu: vertex %016llX pixel %016llX prim %u count %u", Renderer().frame_number,
      static_cast<unsigned long long>(d.draw_stamp), static_cast<unsigned long long>(d.vertex_key),
      static_cast<unsigned long long>(d.pixel_key), d.primitive_type, d.index_count);
  Log("step: upload used %llX; constants at %llX %llX %llX %llX; colour %ux%u depth %ux%u",
      static_cast<unsigned long long>(d.upload_used), static_cast<unsigned long long>(d.constant_offsets[0]),
      static_cast<unsigned long long>(d.constant_offsets[1]), static_cast<unsigned long long>(d.constant_offsets[2]),
      static_cast<unsigned long long>(d.constant_offsets[3]), d.colour_width, d.colour_height, d.depth_width,
      d.depth_height);
  for (uint32_t b = 0; b < d.buffer_count; ++b)
    Log("step: vertex buffer at %llX, %u bytes", static_cast<unsigned long long>(d.buffers[b].offset),
        d.buffers[b].size);
  for (uint32_t t = 0; t < d.texture_count; ++t) {
    const DrawTextureFacts& tex = d.textures[t];
    uint32_t w[6];
    for (uint32_t i = 0; i < 6; ++i) w[i] = GpuRegisterFile::Read(kRegFetchConstants + 6 * tex.fetch + i);
    Log("step: tex %u group %u index %u sampler %u | %08X %08X %08X %08X %08X %08X%s", tex.fetch, tex.heap, tex.slot,
        tex.sampler, w[0], w[1], w[2], w[3], w[4], w[5], IsResolveTarget(w[1] & 0xFFFFF000) ? " (resolved)" : "");
  }
}

}  // namespace

uint64_t g_step_gate = 0;

bool StepModeActiveOtherwise() {
  StepState& s = State();
  if (!s.read) {
    s.read = true;
    const char* value = std::getenv("VOSK_STEPDRAWS");
    // Unset gives -1, stored as 4294967295, which puts the first stepped frame out of practical
    // reach.
    s.first_frame = static_cast<uint32_t>(value ? std::atoi(value) : -1);
    // The gate was 0 to let the first check through; from now on frames before the first stepped
    // one stop at the inline compare.
    g_step_gate = s.first_frame;
  }
  return Renderer().frame_number >= s.first_frame;
}

void StepAfterDraw(const RecordedDrawFacts& draw) {
  StepState& s = State();
  // Asked before the flush, so a device already lost to earlier commands is not blamed on this
  // draw. Once removal is seen, the query is skipped.
  if (!s.removal_seen && DeviceRemoved("the commands before a draw")) s.removal_seen = true;
  FlushCommands();
  ++s.flushes;
  // A removal that shows up here came with this draw's flush, and it is described once.
  if (s.removal_seen || !DeviceRemoved("one draw")) return;
  s.removal_seen = true;
  Describe(draw);
  FlushLog();
}

void SetStepModeForTests(int32_t first_frame) {
  StepState& s = State();
  // A fresh state clears the removal flag and flush count; read is then set so the environment
  // cannot replace the given frame.
  s = StepState();
  s.read = true;
  s.first_frame = static_cast<uint32_t>(first_frame);
  g_step_gate = s.first_frame;
}

uint64_t StepFlushesForTests() { return State().flushes; }
