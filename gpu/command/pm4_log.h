// The PM4 log (VOSK_PM4LOG): the packets and draws of frame 300.
#pragma once
#include <cstdint>

#include "gpu/command/draw_packet.h"

bool Pm4LogActive();
// One line per type-3 packet (at most 400, constant packets left out).
void LogPm4Packet(uint32_t opcode, const uint32_t* body, uint32_t n);
void LogPm4Draw(const DrawPacket& draw);
