/*
 * Walks the packets of two alternating input buffers, keeping the position in the Context and the
 * buffer state in the record. A caller finds a packet, then consumes it; until then another find
 * returns the same packet. A buffer whose last packet was consumed stays valid until the next find
 * hands it back.
 */
#include "audio/xma_decoding/xma_input.h"

#include <algorithm>

#include "runtime/log/log.h"
#include "runtime/memory/guest_memory.h"

namespace xma {
namespace {
constexpr uint32_t kUncachedWindow = 0xA0000000;
constexpr uint32_t kNoSkip = 255;

struct InputBuffer {
  Field valid, packets, address;
};
constexpr InputBuffer kInputBuffers[2] = {{kInput0Valid, kInput0Packets, kInput0Address},
                                          {kInput1Valid, kInput1Packets, kInput1Address}};

const InputBuffer& Current(const HardwareContext& record) {
  return kInputBuffers[record.Get(kCurrentInput)];
}

// The used-up buffer goes back to the game; what is left to skip carries
// into the next one.
void GiveBufferBack(HardwareContext& record, Context& c, uint32_t size) {
  if (record.Get(kLoopCount) != 0 && !c.looping_logged) {
    c.looping_logged = true;
    Log("xma: context %u uses hardware looping (count %u, %X-%X bits); not looped", c.id,
        record.Get(kLoopCount), record.Get(kLoopStart), record.Get(kLoopEnd));
  }
  // Cleared before the toggle, since Current follows the current bit and would otherwise name the
  // other buffer.
  record.Set(Current(record).valid, 0);
  record.Set(kCurrentInput, record.Get(kCurrentInput) ^ 1);
  record.Set(kInputReadOffset, 0);
  // An index of 10 in a buffer of 1 packet leaves 9 to skip; a next buffer of 4 takes 4 and leaves
  // 5.
  c.packets_to_skip += c.packet_index > size ? c.packet_index - size : 0;
  c.packet_index = 0;
}
}  // namespace

uint32_t GuestAddressOfPhysical(uint32_t physical_address) {
  const uint32_t guest = PhysicalToGuest(physical_address);
  return guest != 0 ? guest : physical_address + kUncachedWindow;
}

std::optional<InputPacket> FindNextXmaPacket(HardwareContext record, Context& c) {
  // Each turn either finds a packet, switches to a valid buffer or clears a
  // valid bit, so this ends within a few turns.
  for (;;) {
    if (!record.Get(kInput0Valid) && !record.Get(kInput1Valid)) return std::nullopt;
    const InputBuffer& buffer = Current(record);
    if (!record.Get(buffer.valid)) {
      record.Set(kCurrentInput, record.Get(kCurrentInput) ^ 1);
      c.packet_index = 0;
      continue;
    }
    const uint32_t size = record.Get(buffer.packets);
    if (c.packets_to_skip != 0) {
      const uint32_t skip = std::min(size, c.packets_to_skip);
      c.packet_index += skip;
      c.packets_to_skip -= skip;
    }
    if (c.packet_index < size) {
      // Computed in 64 bits so the sum cannot wrap before the range check sees it.
      const uint64_t address =
          uint64_t{GuestAddressOfPhysical(record.Get(buffer.address))} + uint64_t{kPacketBytes} * c.packet_index;
      if (GuestRangeCommitted(address, kPacketBytes)) {
        return InputPacket{c.packet_index, size, GuestToHost(static_cast<uint32_t>(address))};
      }
      if (!c.input_memory_logged) {
        c.input_memory_logged = true;
        Log("xma: context %u: input packet at %08llX is not guest memory; its buffer ends there",
            c.id, static_cast<unsigned long long>(address));
      }
      // Puts the index exactly at the end, so handing the buffer back adds nothing to the skip.
      c.packet_index = size;
    }
    GiveBufferBack(record, c, size);
  }
}

void ConsumeXmaPacket(HardwareContext record, Context& c, const InputPacket& packet) {
  const uint32_t skip = PacketSkipCount(packet.bytes);
  const uint32_t next = packet.index + 1 + (skip == kNoSkip ? 0 : skip);
  // The index may pass the buffer's end, which is how the excess skip reaches GiveBufferBack; only
  // the read offset is clamped.
  c.packet_index = next;
  record.Set(kInputReadOffset, std::min(packet.buffer_packets, next) * kPacketBits);
}

}  // namespace xma
