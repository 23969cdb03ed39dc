// A Context of the tests' own, outside the context map (so the worker
// threads never touch it): its hardware record, input buffers and output
// ring in guest physical memory, stepped by the test itself.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "audio/xma/xma_context.h"
#include "audio/xma/xma_hardware_context.h"
#include "tests/support/xma2_writer.h"

namespace testkit {

using Packets = std::vector<std::vector<uint8_t>>;

class XmaFixture {
 public:
  // `rate_code` 0-3 (24000-48000 Hz); a ring of `ring_blocks` 256-byte blocks.
  XmaFixture(uint32_t channels, uint32_t rate_code, uint32_t ring_blocks);

  xma::HardwareContext Record() const;
  xma::Context& Context() { return *context_; }
  xma::ContextRef Ref() const { return context_; }
  // Physical memory for the packets, the buffer's address, size and valid bit.
  void SetInput(int buffer, const Packets& packets);
  void SetOffsets(uint32_t read_blocks, uint32_t write_blocks);
  // One worker's turn (the Context's lock held); true when it wants more.
  bool Step();
  // The values the last steps wrote (from the read to the write offset,
  // big-endian), after which the ring counts as read and output valid again.
  // Equal offsets count as nothing written: rings that a step can't fill
  // whole (31 blocks hold 7 mono or 3 stereo blocks) keep that true.
  std::vector<int16_t> TakeOutput();
  // Steps and takes the output until a step writes nothing and wants no
  // more (at most `steps` turns).
  std::vector<int16_t> RunToEnd(int steps = 1000);
  uint8_t* RingBytes() const;
  uint32_t ring_bytes() const { return ring_blocks_ * 256; }

 private:
  uint32_t record_;
  uint32_t ring_;
  uint32_t ring_blocks_;
  std::shared_ptr<xma::Context> context_;
};

// The writer's stream for a fixture: tone on the left (or only) channel.
Xma2Stream FixtureStream(uint32_t channels, uint32_t rate = 48000);
Packets RepeatPacket(const std::vector<uint8_t>& packet, int count);

}  // namespace testkit
