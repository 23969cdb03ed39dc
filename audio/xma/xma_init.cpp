/*
 * Restarts an XMA context in one pass: the hardware record is cleared, the host-side decoding
 * state is reset, and the game's big-endian words are copied into the record's fields. Clearing
 * comes first, so a call without init words still leaves both sides blank. The read offset goes to
 * both sides, as the record's field and as the host's packet index.
 */
#include "audio/xma/xma_init.h"

#include <atomic>

#include "runtime/log/log.h"
#include "runtime/memory/guest_bytes.h"

namespace xma {
namespace {
// Word positions in the init record, so the order is the layout: kLoopWord is 13, at byte 52.
enum InitWord {
  kInput0, kInput0Size, kInput1, kInput1Size, kReadOffset, kOutput, kOutputBlocksWord, kWork,
  kSubframesWord, kChannelWord, kRateWord, kLoopStartWord, kLoopEndWord, kLoopWord, kInitWords
};
constexpr uint32_t kLoggedInits = 4;
std::atomic<uint32_t> g_init_tickets{0};

void ResetHostState(Context& c) {
  FlushXmaDecoder(c.decoder);
  c.pending_samples.clear();
  c.packet_index = 0;
  c.packets_to_skip = 0;
  c.recent_packets.clear();
  c.padded = false;
  c.values_to_discard = 0;
  c.frames = 0;
  c.samples = 0;
  c.silence_values = 0;
}
}  // namespace

void ApplyXmaInit(HardwareContext record, const uint8_t* init, Context* context) {
  record.Clear();
  if (context) ResetHostState(*context);
  if (!init) return;
  uint32_t w[kInitWords];
  for (int i = 0; i < kInitWords; ++i) w[i] = LoadBE32(init + 4 * i);
  // A null Context short-circuits before fetch_add, so it uses up no ticket.
  if (context && g_init_tickets.fetch_add(1) < kLoggedInits) {
    Log("xma: init context %u: %08X %X %08X %X off %X out %08X blocks %u work %08X sub %u ch %u "
        "rate %u loop %08X %08X %08X",
        context->id, w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7], w[8], w[9], w[10], w[11],
        w[12], w[13]);
  }
  record.Set(kInput0Address, PhysicalAddressOf(w[kInput0]));
  record.Set(kInput0Packets, w[kInput0Size]);
  record.Set(kInput1Address, PhysicalAddressOf(w[kInput1]));
  record.Set(kInput1Packets, w[kInput1Size]);
  record.Set(kInputReadOffset, w[kReadOffset]);
  record.Set(kOutputAddress, PhysicalAddressOf(w[kOutput]));
  record.Set(kOutputBlocks, w[kOutputBlocksWord]);
  record.Set(kWorkAddress, PhysicalAddressOf(w[kWork]));
  record.Set(kSubframes, w[kSubframesWord]);
  record.Set(kStereo, w[kChannelWord] != 0);
  record.Set(kRateCode, w[kRateWord]);
  record.Set(kLoopStart, w[kLoopStartWord]);
  record.Set(kLoopEnd, w[kLoopEndWord]);
  // The loop count is the word's top byte: 0x05000000 gives 5.
  record.Set(kLoopCount, w[kLoopWord] >> 24);
  // Must follow ResetHostState, which zeroes the index.
  if (context) context->packet_index = w[kReadOffset] / kPacketBits;
}

}  // namespace xma
