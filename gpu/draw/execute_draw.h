// One draw packet on the "gpu" thread: a resolve when the EDRAM mode says
// copy, a skip for the modes that draw nothing the host can show, the
// internal path for shaders the game never created, and the draws of the
// game's own shaders (gpu/draw/game_draw.h) for the rest.
#pragma once
#include "gpu/command/draw_packet.h"

void RunDraw(const DrawPacket& packet);

// Processor cycles spent in draws and in resolves since the last take.
struct DrawCycles {
  uint64_t draws = 0, resolves = 0;
};
DrawCycles TakeDrawCycles();
