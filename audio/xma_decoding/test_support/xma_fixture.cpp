/*
 * Builds a single XMA context in guest physical memory and drives its decoding by hand. The
 * constructor sets up the record and ring, SetInput supplies packets, Step advances the decoding,
 * and TakeOutput drains the ring by moving the read offset up to the write offset; RunToEnd
 * repeats the last two. The hardware record is the state they share, so a test can change it
 * between steps.
 */
#include "audio/xma_decoding/test_support/xma_fixture.h"

#include <atomic>
#include <cstring>
#include <stdexcept>

#include "audio/xma_decoding/xma_context_step.h"
#include "runtime/memory/guest_bytes.h"
#include "runtime/memory/guest_memory.h"
#include "tests/support/guest_scratch.h"

namespace testkit {
namespace {
std::atomic<uint32_t> g_next_id{1000};

uint32_t Physical(uint32_t bytes) {
  GuestScratch(16);  // reserves guest memory on first use
  const uint32_t g = PhysicalHeapAlloc(bytes, 256, 4);
  if (g == 0) throw std::runtime_error("no physical memory for an XMA fixture");
  return g;
}
}  // namespace

// record_ must be initialised before context_, which is built from it; the members' declaration
// order ensures this.
XmaFixture::XmaFixture(uint32_t channels, uint32_t rate_code, uint32_t ring_blocks)
    : record_(Physical(64)),
      ring_(Physical(ring_blocks * 256 + 256)),
      ring_blocks_(ring_blocks),
      context_(std::make_shared<xma::Context>(record_, g_next_id.fetch_add(1))) {
  xma::HardwareContext r = Record();
  r.Set(xma::kStereo, channels == 2);
  r.Set(xma::kRateCode, rate_code);
  r.Set(xma::kOutputBlocks, ring_blocks);
  r.Set(xma::kOutputAddress, xma::PhysicalAddressOf(ring_));
  r.Set(xma::kOutputValid, 1);
  context_->enabled = true;
}

xma::HardwareContext XmaFixture::Record() const { return xma::HardwareContext(GuestToHost(record_)); }

uint8_t* XmaFixture::RingBytes() const { return GuestToHost(ring_); }

// A buffer number other than 0 selects input 1. Each packet must hold at least 2048 bytes, since
// that many are copied whatever its size.
void XmaFixture::SetInput(int buffer, const Packets& packets) {
  // The extra 256 bytes keep the request above zero for an empty packet list.
  const uint32_t g = Physical(static_cast<uint32_t>(packets.size() * 2048 + 256));
  for (size_t i = 0; i < packets.size(); ++i) {
    std::memcpy(GuestToHost(g + static_cast<uint32_t>(i * 2048)), packets[i].data(), 2048);
  }
  xma::HardwareContext r = Record();
  const auto n = static_cast<uint32_t>(packets.size());
  if (buffer == 0) {
    r.Set(xma::kInput0Address, xma::PhysicalAddressOf(g));
    r.Set(xma::kInput0Packets, n);
    r.Set(xma::kInput0Valid, 1);
  } else {
    r.Set(xma::kInput1Address, xma::PhysicalAddressOf(g));
    r.Set(xma::kInput1Packets, n);
    r.Set(xma::kInput1Valid, 1);
  }
}

void XmaFixture::SetOffsets(uint32_t read_blocks, uint32_t write_blocks) {
  Record().Set(xma::kOutputReadOffset, read_blocks);
  Record().Set(xma::kOutputWriteOffset, write_blocks);
}

bool XmaFixture::Step() {
  std::lock_guard<kernel::HostMutex> hold(context_->lock);
  return xma::XmaContextStep(*context_);
}

std::vector<int16_t> XmaFixture::TakeOutput() {
  xma::HardwareContext r = Record();
  const uint32_t size = ring_bytes();
  // Offsets count blocks and wrap before scaling: 9 in an 8-block ring becomes byte 256.
  uint32_t read = r.Get(xma::kOutputReadOffset) % ring_blocks_ * 256;
  const uint32_t write = r.Get(xma::kOutputWriteOffset) % ring_blocks_ * 256;
  std::vector<int16_t> out;
  if (read == write) return out;  // nothing written; output valid stays as the step left it
  const uint8_t* ring = RingBytes();
  // Adding size keeps the unsigned difference from underflowing: read 1536, write 512 and size
  // 2048 give 1024 bytes, so 512 values.
  out.resize(((write + size - read) % size) / 2);
  int16_t* to = out.data();
  while (read != write) {
    const uint32_t end = write > read ? write : size;  // up to the write offset or the ring's end
    for (; read < end; read += 2) *to++ = static_cast<int16_t>(LoadBE16(ring + read));
    // A second pass then runs from 0 to write; with write at 0 the loop ends here.
    if (read == size) read = 0;
  }
  r.Set(xma::kOutputReadOffset, write / 256);
  r.Set(xma::kOutputValid, 1);
  return out;
}

std::vector<int16_t> XmaFixture::RunToEnd(int steps) {
  std::vector<int16_t> all;
  for (int k = 0; k < steps; ++k) {
    // TakeOutput leaves the write offset alone, so a change seen after Step comes from that step.
    const uint32_t before = Record().Get(xma::kOutputWriteOffset);
    const bool more = Step();
    const bool wrote = Record().Get(xma::kOutputWriteOffset) != before;
    const std::vector<int16_t> out = TakeOutput();
    all.insert(all.end(), out.begin(), out.end());
    // A step that wrote nothing but wants more, such as one that only fed a packet, doesn't end
    // the run.
    if (!wrote && !more) break;
  }
  return all;
}

Xma2Stream FixtureStream(uint32_t channels, uint32_t rate) {
  Xma2Stream s;
  s.rate = rate;
  s.channels = channels;
  s.tone[0] = true;
  s.tone[1] = false;
  return s;
}

Packets RepeatPacket(const std::vector<uint8_t>& packet, int count) {
  return Packets(static_cast<size_t>(count), packet);
}

}  // namespace testkit
