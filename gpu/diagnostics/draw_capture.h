// The draw capture: a remote "mesh" request opens userdata/draws.bin at a
// frame end; the next frame's recorded draws are written into it (their
// vertex buffers once each, see draw_capture_records.h) and the file is
// closed at the following frame end. "gpu" thread only.
#pragma once
#include <cstdint>

#include "gpu/diagnostics/draw_capture_records.h"
#include "gpu/physical_memory.h"

bool DrawCaptureOpen();
// Frame end, after FrameNumber moved on: closes a file being written
// ("host render: wrote userdata/draws.bin for frame %u") and opens one when
// remote control asks.
void DrawCaptureFrameEnd();
// One recorded draw: a buffer record for each slot's buffer not yet in the
// file whose whole range maps, then the draw record.
void CaptureDrawStreams(const CaptureDraw& draw, const PhysicalMemory& memory);
