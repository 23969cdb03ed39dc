// An opened FFmpeg XMA2 decoder: codec context, packet and frame, with the
// sample rate and channel count it was opened for. Decoders wait in the
// pool (xma_decoder_pool.h) until a context takes one.
#pragma once
#include <cstdint>

struct AVCodecContext;
struct AVPacket;
struct AVFrame;

namespace xma {

struct DecoderKey {
  uint32_t rate = 0;
  uint32_t channels = 0;
  bool operator<(const DecoderKey& o) const {
    return rate != o.rate ? rate < o.rate : channels < o.channels;
  }
  bool operator==(const DecoderKey& o) const { return rate == o.rate && channels == o.channels; }
};

struct Decoder {
  AVCodecContext* codec = nullptr;
  AVPacket* packet = nullptr;
  AVFrame* frame = nullptr;
  DecoderKey key;
  bool is_open() const { return codec != nullptr; }
};

// Opens an XMA2 decoder for the rate and channels; `context_id` names the
// context in the failure line (0 for the pool). False after logging "xma:
// FFmpeg has no XMA2 decoder" or "xma: context %u: can't open the XMA2
// decoder (...)", with the decoder left empty. `log_failure` false keeps
// the failure quiet (a worker retrying every pass logs only its first ones).
bool OpenXmaDecoder(Decoder& decoder, uint32_t context_id, uint32_t rate, uint32_t channels,
                    bool log_failure = true);

// Frees the codec context, packet and frame and clears the key.
void CloseXmaDecoder(Decoder& decoder);

// Drops whatever the decoder holds of earlier packets.
void FlushXmaDecoder(Decoder& decoder);

// FFmpeg logs nothing of its own (called once, before the first decoder).
void QuietFfmpegLog();

}  // namespace xma
