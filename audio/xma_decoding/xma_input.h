// The context's two input buffers: which packet comes next (buffer
// switches, packet skips carried from one buffer into the next, used-up
// buffers handed back to the game) and the record's read offset once a
// packet is taken.
#pragma once
#include <cstdint>
#include <optional>

#include "audio/xma/xma_context.h"
#include "audio/xma/xma_hardware_context.h"

namespace xma {

// The guest address of a physical address the record holds: the page's
// physical allocation, or the address plus 0xA0000000 when it has none.
uint32_t GuestAddressOfPhysical(uint32_t physical_address);

struct InputPacket {
  uint32_t index;  // within the current input buffer
  uint32_t buffer_packets;
  const uint8_t* bytes;  // 2048 bytes in guest memory
};

// Frame count (bits 2-7 of byte 0) and packet skip count (byte 3).
inline uint32_t PacketFrameCount(const uint8_t* packet) { return packet[0] >> 2; }
inline uint32_t PacketSkipCount(const uint8_t* packet) { return packet[3]; }

// The next packet of the current input buffer, switching buffers and
// giving used-up ones back (valid bit cleared, current bit toggled, read
// offset 0); none when no input buffer is valid. A packet that is not
// committed guest memory ends its buffer (logged once per Context).
std::optional<InputPacket> FindNextXmaPacket(HardwareContext record, Context& context);

// Takes the packet: the packet index moves past it and its skip count (255
// counts as 0), and the read offset to there, in bits, within the buffer.
void ConsumeXmaPacket(HardwareContext record, Context& context, const InputPacket& packet);

}  // namespace xma
