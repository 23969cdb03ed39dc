// A Context's stream through its decoder: feeding packets into pending
// values, the end of input (drain, padding with silence) and the
// resumption that rebuilds the decoder from the last packets when input
// comes back, so the output stays in step with the stream.
#pragma once
#include <cstdint>

#include "audio/xma/xma_context.h"

namespace xma {

constexpr size_t kRecentPackets = 4;
constexpr uint32_t kLoggedEndsOfInput = 12;

// Feeds one 2048-byte packet (resuming first when the Context is padded).
// False when FFmpeg can't allocate the packet: it counts as consumed but is
// neither decoded nor kept, and the caller goes on as at the end of input.
bool FeedXmaPacket(Context& context, const uint8_t* packet);

// No packet is left: the first time drains the decoder and pads the
// stream with silence. A partial block left pending is filled with zeros
// to one block of `block_values`. True when a block is pending to write.
bool EndXmaInput(Context& context, size_t block_values);

}  // namespace xma
