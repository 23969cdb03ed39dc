// One draw packet on the "gpu" thread: a resolve when the EDRAM mode says
// copy, a skip for the modes that draw nothing the host can show, the
// internal path for shaders the game never created, and the draws of the
// game's own shaders (gpu/draw/game_draw.h) for the rest.
#pragma once
#include "gpu/command/draw_packet.h"
#include "gpu/draw/draw_counters.h"  // the statistics each draw adds to

void RunDraw(const DrawPacket& packet);
