/*
 * Moves packets through a Context's FFmpeg decoder into pending_samples and keeps the output's
 * length in step when input stops and starts again. Feeding decodes a packet and keeps a copy; the
 * end of input drains the decoder and adds silence once, marked by padded. The next packet fed
 * then triggers a replay of the kept copies before it is decoded itself. No lock is taken here, so
 * only one thread at a time may work on a Context.
 */
#include "audio/xma_decoding/xma_stream.h"

#include <algorithm>
#include <cstring>
#include <utility>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "audio/xma_decoding/xma_decoding_statistics.h"
#include "audio/xma_decoding/xma_input.h"
#include "audio/xma_decoding/xma_ring.h"
#include "audio/xma_decoding/xma_samples.h"
#include "runtime/log/log.h"

namespace xma {
namespace {

// Converts every frame the decoder has ready into pending.
void ReceiveFrames(Context& c) {
  Decoder& d = c.decoder;
  // Stops at any nonzero result, be it that the decoder needs another packet or that a drain has
  // finished.
  while (avcodec_receive_frame(d.codec, d.frame) == 0) {
    const uint32_t count = AppendFrameValues(*d.frame, d.key.channels, c.pending_samples);
    XmaDecodingStatistics().frames_decoded.fetch_add(count / kSamplesPerBlock);
    c.samples += count;
    av_frame_unref(d.frame);
  }
}

// Sends one packet and converts what comes out; false when the packet
// couldn't be allocated.
bool Decode(Context& c, const uint8_t* packet) {
  Decoder& d = c.decoder;
  av_packet_unref(d.packet);
  // FFmpeg's decoders need padding past the packet's data; av_new_packet allocates it, so the
  // bytes are copied there.
  if (av_new_packet(d.packet, static_cast<int>(kPacketBytes)) < 0) return false;
  std::memcpy(d.packet->data, packet, kPacketBytes);
  const int result = avcodec_send_packet(d.codec, d.packet);
  if (result < 0 && !c.rejection_logged) {
    c.rejection_logged = true;
    Log("xma: context %u: decoder rejected a packet (error %d)", c.id, result);
  }
  ReceiveFrames(c);
  return true;
}

// Everything the decoder still holds, then a clean decoder.
void Drain(Context& c) {
  // A null packet starts the drain, after which the decoder takes no packets until it is flushed.
  avcodec_send_packet(c.decoder.codec, nullptr);
  ReceiveFrames(c);
  FlushXmaDecoder(c.decoder);
}

void Replay(Context& c) {
  for (const auto& packet : c.recent_packets) Decode(c, packet.data());
}

// Input came back after an end of input: the decoder's state is rebuilt
// from the recent packets, and as many of the coming values are dropped as
// the end of input already delivered as drained tail or silence.
void Resume(Context& c) {
  std::vector<int16_t> kept = std::move(c.pending_samples);
  c.pending_samples.clear();
  const uint64_t samples = c.samples;
  Replay(c);
  Drain(c);
  // If the replay gives 3072 values, the drain 1024 and the silence was 2048, 6144 are to go. The
  // second replay, left undrained, uses up 3072; the other 3072 come off the packets that follow.
  c.values_to_discard = c.pending_samples.size() + c.silence_values;
  c.silence_values = 0;
  c.pending_samples.clear();
  Replay(c);
  const uint64_t dropped = std::min<uint64_t>(c.pending_samples.size(), c.values_to_discard);
  c.pending_samples.erase(c.pending_samples.begin(), c.pending_samples.begin() + dropped);
  c.values_to_discard -= dropped;
  kept.insert(kept.end(), c.pending_samples.begin(), c.pending_samples.end());
  c.pending_samples = std::move(kept);
  // Both replays added to the count samples that were already in it.
  c.samples = samples;
  c.padded = false;
  XmaDecodingStatistics().went_on.fetch_add(1);
}
}  // namespace

bool FeedXmaPacket(Context& c, const uint8_t* packet) {
  if (c.padded) Resume(c);
  c.packets_fed += 1;
  c.frames += PacketFrameCount(packet);
  // Values before this index still wait to be written and must survive the discard.
  const size_t before = c.pending_samples.size();
  if (!Decode(c, packet)) return false;
  if (c.values_to_discard != 0) {
    const uint64_t added = c.pending_samples.size() - before;
    const uint64_t dropped = std::min(added, c.values_to_discard);
    c.pending_samples.erase(c.pending_samples.begin() + before,
                            c.pending_samples.begin() + before + dropped);
    c.values_to_discard -= dropped;
    // Decode counted these samples, but the drained tail or silence they replace was counted
    // before.
    c.samples -= dropped / c.decoder.key.channels;
  }
  c.recent_packets.emplace_back();
  std::memcpy(c.recent_packets.back().data(), packet, kPacketBytes);
  if (c.recent_packets.size() > kRecentPackets) c.recent_packets.pop_front();
  return true;
}

bool EndXmaInput(Context& c, size_t block_values) {
  if (c.recent_packets.empty()) return false;  // nothing fed since the last initialisation
  DecodingStatistics& s = XmaDecodingStatistics();
  if (!c.padded) {
    Drain(c);
    const uint32_t channels = c.decoder.key.channels;
    const uint64_t target = PaddingTarget(c.samples, c.frames);
    // With 4000 samples and 10 frames the target is 5120, so stereo gets 2 x 1120 = 2240 zeros.
    // The target is never below the samples, so the subtraction can't wrap.
    c.silence_values = channels * (target - c.samples);
    c.pending_samples.resize(c.pending_samples.size() + c.silence_values, 0);
    c.samples += c.silence_values / channels;
    if (c.silence_values != 0) s.padded.fetch_add(1);
    // Later calls skip the drain and only hand out what is pending, until Resume clears this.
    c.padded = true;
    s.times_out_of_input.fetch_add(1);
    if (s.end_of_input_tickets.fetch_add(1) < kLoggedEndsOfInput) {
      Log("xma: context %u: end of input after %llu frames (%llu samples), %llu samples came out "
          "with %zu values of silence, %zu values left",
          c.id, static_cast<unsigned long long>(c.frames),
          static_cast<unsigned long long>(c.frames * kSamplesPerBlock),
          static_cast<unsigned long long>(c.samples), static_cast<size_t>(c.silence_values),
          c.pending_samples.size());
    }
  }
  if (c.pending_samples.empty()) return false;
  if (c.pending_samples.size() < block_values) {
    c.pending_samples.resize(block_values, 0);
    s.padded.fetch_add(1);
  }
  return true;
}

}  // namespace xma
