// Opened XMA2 decoders kept ready, by (sample rate, channels): the pool
// thread keeps 16 of every key with a rate, starting with 32000 Hz mono and
// stereo, so that a context rarely has to open one itself.
#pragma once
#include <cstddef>

#include "audio/xma/xma_decoder.h"

namespace xma {

constexpr size_t kReadyDecodersPerKey = 16;
constexpr size_t kMostPooledDecodersPerKey = 64;

// The pool thread's body: opens decoders while a key has fewer than 16,
// waits for a wake-up otherwise; ends for good when a decoder can't be opened.
void XmaPoolThread();

// The last ready decoder of the key (the key joins the pool when it is new),
// or an empty one when none is ready.
Decoder TakePoolDecoder(DecoderKey key);
// A decoder a context no longer needs: flushed and kept while its key holds
// fewer than 64, else closed.
void ReturnPoolDecoder(Decoder decoder);
// Wakes the pool thread to look at its keys again.
void WakeXmaPool();

// Ready decoders of a key.
size_t PooledDecoders(DecoderKey key);

}  // namespace xma
