/*
 * Collects the facts of a draw from its packet, the active shaders and the GPU registers, and
 * passes them to the frame log, step mode and the draw capture. LogDrawHeader writes the header
 * lines, and DiagnoseRecordedDraw feeds each consumer that is on. DrawDiagnosticsWanted tests the
 * same three switches, so a caller can skip gathering facts. Registers are read live, so the
 * capture has to run before a later packet changes them.
 */
#include "gpu/draw/draw_diagnostics.h"

#include "gpu/command/gpu_register_file.h"
#include "gpu/draw/active_shaders.h"
#include "gpu/draw/index_fetch.h"
#include "gpu/diagnostics/draw_capture.h"
#include "gpu/draw/internal_draw.h"
#include "gpu/diagnostics/framelog.h"
#include "gpu/diagnostics/step_mode.h"
#include "gpu/physical_memory.h"
#include "gpu/textures/texture_cache.h"

// The textures of logged frames are dumped as well.
const bool g_texture_dumps_set = (SetTextureDumpCheck(&FramelogActive), true);

void LogDrawHeader(const DrawPacket& p, uint32_t mode) {
  const ActiveShaderState& a = ActiveShaders();
  // Mode 6 is tested first, so a resolve is named as such with or without a vertex shader.
  const char* kind = mode == 6 ? "RESOLVE" : a.vertex ? "draw" : "internal";
  int32_t rect[4] = {-1, -1, -1, -1};
  InternalRect found;
  float depth = 0.0f;
  float colour[4] = {0, 0, 0, 0};
  // The rectangle is searched for only when no vertex shader is active; otherwise the header gets
  // -1 in all four places.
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

bool DrawDiagnosticsWanted() { return FramelogActive() || StepModeActive() || DrawCaptureOpen(); }

namespace {

void Capture(const DrawPacket& p, const RecordedDrawFacts& facts, const VertexInput& input) {
  const GuestPhysicalMemory memory;
  CaptureDraw d;
  // Without its indices the draw is left out of the capture entirely.
  if (!FetchIndices(p, memory, &d.indices)) return;
  d.draw_stamp = static_cast<uint32_t>(facts.draw_stamp);
  d.vertex_key = facts.vertex_key;
  d.pixel_key = facts.pixel_key;
  d.primitive_type = p.primitive_type;
  d.index_count = p.index_count;
  d.index_base = p.index_base;
  d.edram_mode = GpuRegisterFile::Read(0x2208) & 7;
  d.colour_info = GpuRegisterFile::Read(0x2001);
  d.depth_control = GpuRegisterFile::Read(0x2200);
  const ActiveShaderState& a = ActiveShaders();
  // Either shader may be missing and then adds no textures.
  const uint32_t mask = (a.vertex ? a.vertex->texture_mask : 0) | (a.pixel ? a.pixel->texture_mask : 0);
  for (uint32_t n = 0; n < 32; ++n)
    if (mask & (1u << n)) d.texture_words[n] = GpuRegisterFile::Read(kRegFetchConstants + 1 + 6 * n);
  for (const VertexInputElement& e : input.elements)
    d.elements.push_back({DeclarationUsage(e.semantic), e.semantic_index, e.host_format, e.slot, e.offset});
  for (size_t s = 0; s < input.fetch_slots.size(); ++s) {
    const uint32_t k = input.fetch_slots[s];
    // A vertex fetch constant is two registers. A second word of 12 << 2 | 2 gives a size of 12
    // dwords and endian mode 2.
    const uint32_t w0 = GpuRegisterFile::Read(kRegFetchConstants + 2 * k);
    const uint32_t w1 = GpuRegisterFile::Read(kRegFetchConstants + 2 * k + 1);
    d.slots.push_back({w0, w1 >> 2 & 0xFFFFFF, s < input.strides.size() ? input.strides[s] : 0, w1 & 3});
  }
  uint32_t constants[1024];
  for (uint32_t i = 0; i < 1024; ++i) constants[i] = GpuRegisterFile::Read(kRegAluConstants + i);
  // This points at the local array, so the streams must be captured before the function returns.
  d.vertex_constants = constants;
  CaptureDrawStreams(d, memory);
}

}  // namespace

void DiagnoseRecordedDraw(const DrawPacket& p, const RecordedDrawFacts& facts, const VertexInput& input) {
  if (StepModeActive()) StepAfterDraw(facts);
  if (FramelogActive()) FramelogRecordedDraw(facts);
  if (DrawCaptureOpen()) Capture(p, facts, input);
}
