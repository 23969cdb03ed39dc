// A draw of the game's own shaders, from the translation check to the draw
// call: strip merging, the vertex input, skipped shader keys, surfaces and
// the draw stamp, the pipeline, indices, vertex buffers, textures and
// samplers, constant blocks, the viewport and the recording. "gpu" thread only.
#pragma once
#include <cstdint>

#include "gpu/command/draw_packet.h"

void RunGameDraw(const DrawPacket& packet);

// Draws recorded in the run (their number; the first three are logged) and
// the bytes of vertex data uploaded.
struct GameDrawCounters {
  uint64_t recorded = 0, vertex_bytes = 0, no_target_logged = 0;
};
GameDrawCounters& GameDraws();
// The renderer's DrawStamp: + 1 for every draw into a colour surface.
uint64_t& DrawStamp();

// Tests: forgets the vertex inputs, the frame caches, the counters and the stamp.
void ResetGameDrawsForTests();
