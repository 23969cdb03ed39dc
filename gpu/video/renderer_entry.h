// The renderer's entry points that the command processor calls on the "gpu"
// thread: one draw, one shader microcode load, and the end of a frame.
#pragma once
#include <cstdint>

#include "gpu/command/draw_packet.h"

void ExecuteDraw(const DrawPacket& packet);
// type 0-3; words in host order, valid only during the call.
void LoadShader(uint32_t type, const uint32_t* words, uint32_t count);
// front_buffer: the front buffer's physical address, 0 when unknown.
void EndFrame(uint32_t front_buffer);
