// VOSK_DUMPR32 (a hexadecimal guest address): in every captured frame the
// R32_FLOAT resolve target at that address (a depth resolve) is read back,
// and its row averages are logged once the frame's fence has passed:
// "host render: %08X row averages:%s" with " row:average" for every 16th row,
// each the average of every 8th column of the target (at most 1280 wide).
// "gpu" thread only.
#pragma once
#include <cstdint>

#include "gpu/gfx/device.h"

// Before the present of a captured frame.
void CaptureR32(gfx::CommandList& list, bool captured);
// After the frame's fence: the line for a frame that CaptureR32 copied.
void LogR32RowAverages();

// Tests: the address instead of the environment (0: off).
void SetDumpR32ForTests(uint32_t address);
