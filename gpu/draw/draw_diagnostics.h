// Draw execution's side of the diagnostics (gpu/diagnostics): the frame
// log's header of every logged draw, and what a recorded draw hands to the
// frame log, step mode and the draw capture. "gpu" thread only.
#pragma once
#include <cstdint>

#include "gpu/command/draw_packet.h"
#include "gpu/diagnostics/draw_facts.h"
#include "gpu/pipelines/vertex_input.h"

// The header lines while the frame log is on (mode: EDRAM mode of the draw).
void LogDrawHeader(const DrawPacket& packet, uint32_t mode);
// Whether a recorded draw has anything to tell: the frame log, step mode or
// the draw capture is on. Cheap when all are off.
bool DrawDiagnosticsWanted();
// After the draw call of a recorded draw.
void DiagnoseRecordedDraw(const DrawPacket& packet, const RecordedDrawFacts& facts, const VertexInput& input);
