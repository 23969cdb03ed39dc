// Draws the host does not perform: each reason is counted, logged the first
// time it occurs, and listed by the periodic summary.
#pragma once
#include <cstdint>
#include <map>

enum SkipReason : uint64_t {
  kSkipInternalShader = 1,
  kSkipNoTranslation = 2,
  kSkipScreenSpace = 3,
  kSkipVertexInput = 4,
  kSkipPipeline = 5,
  kSkipVertexBuffer = 6,
  kSkipEmptyViewport = 7,
  kSkipIndexBuffer = 8,
  kSkipEdramMode = 9,
  kSkipNoRenderTarget = 10,
  kSkipByShaderKey = 11,
  kSkipVertexIndexRange = 12,
  kSkipPrimitiveBase = 16,  // + primitive type
};

// The text of a reason ("primitive type not supported yet" from 16 on).
const char* SkipReasonText(uint64_t reason);
// Counts the draw under its reason; the first of each reason logs
// "host render: draw skipped (%s)".
void SkipDraw(uint64_t reason);

struct SkipCount {
  const char* text = nullptr;
  uint64_t count = 0;
};
// By reason, ascending.
const std::map<uint64_t, SkipCount>& SkippedDraws();
// "host render:   skipped %llu: %s" for every reason, in order.
void LogSkippedDraws();
// Tests: forgets the counts (the once-per-reason lines stay said).
void ResetSkippedDrawsForTests();
