#include "audio/xma_decoding/xma_context_step.h"

#include <utility>

#include "audio/xma/xma_decoder_pool.h"
#include "audio/xma/xma_hardware_context.h"
#include "audio/xma_decoding/xma_decoding_statistics.h"
#include "audio/xma_decoding/xma_input.h"
#include "audio/xma_decoding/xma_ring.h"
#include "audio/xma_decoding/xma_stream.h"
#include "runtime/log/log.h"
#include "runtime/memory/guest_memory.h"

namespace xma {
namespace {
// A worker that can't open a decoder retries at every pass: only the first
// failures of the process are logged, all are counted as late openings.
constexpr uint32_t kLoggedOpenFailures = 10;
std::atomic<uint32_t> g_open_failures{0};

// Gives the Context a decoder for the key, from the pool when one is
// ready; the one it had goes back to the pool. False when none can be had.
bool EnsureDecoder(Context& c, DecoderKey key) {
  if (c.decoder.is_open() && c.decoder.key == key) return true;
  Decoder fresh = TakePoolDecoder(key);
  if (!fresh.is_open()) {
    XmaDecodingStatistics().decoders_opened_late.fetch_add(1);
    const bool log_failure = g_open_failures.load() < kLoggedOpenFailures;
    if (!OpenXmaDecoder(fresh, c.id, key.rate, key.channels, log_failure)) {
      g_open_failures.fetch_add(1);
      return false;
    }
  }
  ReturnPoolDecoder(std::exchange(c.decoder, fresh));  // nothing to return when there was none
  WakeXmaPool();
  return true;
}

// The output ring of one turn: positions and free space in bytes.
struct Ring {
  uint8_t* bytes;
  uint32_t size, read, write, free, block_bytes;
  bool wrote = false;
};
}  // namespace

bool XmaContextStep(Context& c) {
  HardwareContext record(GuestToHost(c.hardware_address));
  const uint32_t channels = record.Get(kStereo) ? 2 : 1;
  if (!EnsureDecoder(c, {SampleRateOfCode(record.Get(kRateCode)), channels})) return false;

  const uint32_t blocks = record.Get(kOutputBlocks);
  if (blocks == 0) return false;
  Ring ring{};
  ring.size = blocks * kOutputBlockBytes;
  const uint32_t ring_address = GuestAddressOfPhysical(record.Get(kOutputAddress));
  if (!GuestRangeCommitted(ring_address, ring.size)) {
    if (!c.ring_memory_logged) {
      c.ring_memory_logged = true;
      Log("xma: context %u: output ring at %08X (%u bytes) is not guest memory; skipped", c.id,
          ring_address, ring.size);
    }
    return false;
  }
  ring.bytes = GuestToHost(ring_address);
  ring.read = RingPosition(record.Get(kOutputReadOffset), blocks);
  ring.write = RingPosition(record.Get(kOutputWriteOffset), blocks);
  const bool input_valid = record.Get(kInput0Valid) || record.Get(kInput1Valid);
  if (ring.read == ring.write && c.packets_fed != 0 && input_valid && !c.padded) {
    XmaDecodingStatistics().rings_found_empty.fetch_add(1);
  }
  ring.block_bytes = DecoderBlockBytes(channels);
  ring.free = RingFreeBytes(ring.read, ring.write, ring.size, ring.block_bytes);
  const size_t block_values = size_t{channels} * kSamplesPerBlock;

  bool more = false;
  if (ring.free >= ring.block_bytes) {
    std::vector<int16_t>& pending = c.pending_samples;
    size_t written = 0;  // values at the front of pending already in the ring
    bool fed = false;
    for (;;) {
      if (pending.size() - written >= block_values) {
        ring.write = WriteRingValues(ring.bytes, ring.size, ring.write, pending.data() + written,
                                     block_values);
        written += block_values;
        ring.free -= ring.block_bytes;
        ring.wrote = true;
        if (ring.free < ring.block_bytes) break;
        continue;
      }
      if (fed) {
        more = true;
        break;
      }
      // Feeding and the end of input work on pending as a whole.
      pending.erase(pending.begin(), pending.begin() + written);
      written = 0;
      if (const auto packet = FindNextXmaPacket(record, c)) {
        fed = true;
        ConsumeXmaPacket(record, c, *packet);
        if (FeedXmaPacket(c, packet->bytes)) continue;
      }
      if (!EndXmaInput(c, block_values)) break;
    }
    pending.erase(pending.begin(), pending.begin() + written);
  }

  record.Set(kOutputWriteOffset, ring.write / kOutputBlockBytes);
  const bool no_input = !record.Get(kInput0Valid) && !record.Get(kInput1Valid);
  if (ring.write == ring.read || (!ring.wrote && !more && no_input)) record.Set(kOutputValid, 0);
  return more;
}

}  // namespace xma
