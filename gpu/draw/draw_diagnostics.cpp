#include "gpu/draw/draw_diagnostics.h"

#include "gpu/draw/active_shaders.h"
#include "gpu/draw/internal_draw.h"
#include "gpu/diagnostics/framelog.h"
#include "gpu/diagnostics/step_mode.h"
#include "gpu/physical_memory.h"

void LogDrawHeader(const DrawPacket& p, uint32_t mode) {
  const ActiveShaderState& a = ActiveShaders();
  const char* kind = mode == 6 ? "RESOLVE" : a.vertex ? "draw" : "internal";
  int32_t rect[4] = {-1, -1, -1, -1};
  InternalRect found;
  float depth = 0.0f;
  float colour[4] = {0, 0, 0, 0};
  const bool internal_rect = !a.vertex && FindInternalDrawRect(GuestPhysicalMemory(), found, depth, colour);
  if (internal_rect) {
    rect[0] = found.left;
    rect[1] = found.top;
    rect[2] = found.right;
    rect[3] = found.bottom;
  }
  FramelogDrawHeader(kind, mode, p.primitive_type, p.index_count, rect);
  if (internal_rect) FramelogInternalClear(depth, colour, a.key[1], a.unmatched_pixel_microcode);
}

bool DrawDiagnosticsWanted() { return FramelogActive() || StepModeActive(); }

void DiagnoseRecordedDraw(const DrawPacket&, const RecordedDrawFacts& facts) {
  if (StepModeActive()) StepAfterDraw(facts);
  if (FramelogActive()) FramelogRecordedDraw(facts);
}
