/*
 * Opens, flushes and frees the three FFmpeg objects of a Decoder as one unit, so that opening ends
 * with either a complete decoder and its key or an empty struct. A Decoder is a plain struct of
 * pointers that its copies share, so one holder at a time may use or close it.
 */
#include "audio/xma/xma_decoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
}

#include "runtime/log/log.h"

namespace xma {
namespace {
// The XMA2WAVEFORMATEX extension the decoder reads (NumStreams, ChannelMask,
// SamplesEncoded, BytesPerBlock, PlayBegin, PlayLength, LoopBegin,
// LoopLength, LoopCount, EncoderVersion, BlockCount; little-endian): one
// stream, everything else 0.
constexpr int kExtradataBytes = 34;
}  // namespace

bool OpenXmaDecoder(Decoder& decoder, uint32_t context_id, uint32_t rate, uint32_t channels,
                    bool log_failure) {
  const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_XMA2);
  if (!codec) {
    if (log_failure) Log("xma: FFmpeg has no XMA2 decoder");
    return false;
  }
  // The pointers are overwritten, not freed, so the Decoder has to come in empty.
  decoder.codec = avcodec_alloc_context3(codec);
  decoder.packet = av_packet_alloc();
  decoder.frame = av_frame_alloc();
  // Stays the error when an allocation fails; avcodec_open2 replaces it, so one check below covers
  // both.
  int error = AVERROR(ENOMEM);
  if (decoder.codec && decoder.packet && decoder.frame) {
    decoder.codec->sample_rate = static_cast<int>(rate);
    av_channel_layout_default(&decoder.codec->ch_layout, static_cast<int>(channels));
    // Comes from FFmpeg's allocator because the codec context frees it; FFmpeg asks for zeroed
    // padding behind it.
    auto* extradata =
        static_cast<uint8_t*>(av_mallocz(kExtradataBytes + AV_INPUT_BUFFER_PADDING_SIZE));
    if (extradata) {
      extradata[0] = 1;  // NumStreams
      decoder.codec->extradata = extradata;
      decoder.codec->extradata_size = kExtradataBytes;
      // The stream's own skip is the game's business: FFmpeg skips nothing.
      decoder.codec->flags2 |= AV_CODEC_FLAG2_SKIP_MANUAL;
      error = avcodec_open2(decoder.codec, codec, nullptr);
    }
  }
  if (error < 0) {
    if (log_failure) {
      Log("xma: context %u: can't open the XMA2 decoder (%d Hz, %d ch): error %d", context_id,
          static_cast<int>(rate), static_cast<int>(channels), error);
    }
    // Works on a half-built decoder too: FFmpeg's free functions accept null and leave null
    // behind.
    CloseXmaDecoder(decoder);
    return false;
  }
  decoder.key = {rate, channels};
  return true;
}

void CloseXmaDecoder(Decoder& decoder) {
  avcodec_free_context(&decoder.codec);  // frees the extradata too
  av_packet_free(&decoder.packet);
  av_frame_free(&decoder.frame);
  decoder.key = {};
}

void FlushXmaDecoder(Decoder& decoder) {
  // A drained decoder takes packets again only after this.
  if (decoder.codec) avcodec_flush_buffers(decoder.codec);
}

void QuietFfmpegLog() { av_log_set_level(AV_LOG_QUIET); }

}  // namespace xma
