// Draws with shaders the game never created: the D3D library's own clears,
// recognised as rectangle lists whose first float position fetch gives the
// rectangle, depth and colour, and turned into EDRAM clears of every
// overlapping surface. Other internal draws are dropped or skipped.
#pragma once
#include <cstdint>

#include "gpu/command/draw_packet.h"
#include "gpu/physical_memory.h"

struct InternalRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// From the active vertex microcode's first float position fetch: the bounds
// of its first three vertices (clamped to 0..8192), and the depth and colour
// of the third. False when there is no such fetch, the fetched vertices do not
// all map, the stride is 0 or the rectangle is empty.
bool FindInternalDrawRect(const PhysicalMemory& memory, InternalRect& rect, float& depth, float colour[4]);

// The internal path of a draw whose vertex or pixel shader is unknown.
void RunInternalDraw(const DrawPacket& packet, uint32_t mode);
