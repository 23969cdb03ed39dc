#include "gpu/draw/skip_draw.h"

#include "gpu/draw/draw_counters.h"
#include "gpu/diagnostics/framelog.h"
#include "gpu/log_once.h"
#include "runtime/log/log.h"

namespace {

constexpr const char* kReasonTexts[] = {
    nullptr,
    "a shader is not one the game created (D3D-internal clear or copy)",
    "a shader has no translation",
    "viewport transform disabled (screen-space vertices)",
    "vertex input",
    "pipeline creation failed",
    "vertex buffer not allocated",
    "empty viewport",
    "index buffer",
    "EDRAM mode not colour or depth",
    "no render target",
    "skipped by VOSK_SKIPSHADER",
    "vertex index out of range",
};

std::map<uint64_t, SkipCount>& Counts() {
  static auto* counts = new std::map<uint64_t, SkipCount>();
  return *counts;
}

}  // namespace

const char* SkipReasonText(uint64_t reason) {
  if (reason >= kSkipPrimitiveBase) return "primitive type not supported yet";
  if (reason > 0 && reason < sizeof kReasonTexts / sizeof kReasonTexts[0]) return kReasonTexts[reason];
  return "unknown";
}

void SkipDraw(uint64_t reason) {
  const char* text = SkipReasonText(reason);
  SkipCount& c = Counts()[reason];
  c.text = text;
  ++c.count;
  ++RunCounters().skipped;
  static OnceSet said;
  if (said.Insert(reason)) Log("host render: draw skipped (%s)", text);
  FramelogSkipped(text);
}

const std::map<uint64_t, SkipCount>& SkippedDraws() { return Counts(); }

void LogSkippedDraws() {
  for (const auto& entry : Counts())
    Log("host render:   skipped %llu: %s", static_cast<unsigned long long>(entry.second.count), entry.second.text);
}

void ResetSkippedDrawsForTests() { Counts().clear(); }
