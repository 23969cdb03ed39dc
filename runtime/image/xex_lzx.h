// LZX decompression of a whole buffer in memory (the image data of
// LZX-compressed XEX2 files), through libmspack's LZX decoder.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr uint32_t kLzxSmallestWindow = 0x8000;   // 2^15
constexpr uint32_t kLzxLargestWindow = 0x200000;  // 2^21

// Decodes output_length bytes from input into output. window_size is the
// LZX window, a power of two from 32 KB to 2 MB (any other size fails); the
// optional reference data is placed at the end of the zeroed window before
// decoding. Returns 0 on success, non-zero (a libmspack error code, or -1 for
// bad arguments) on failure.
int LzxBufferDecompress(const uint8_t* input, size_t input_length, uint8_t* output,
                        size_t output_length, uint32_t window_size, const uint8_t* reference,
                        size_t reference_length);
