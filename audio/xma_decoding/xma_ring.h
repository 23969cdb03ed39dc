// The output ring's arithmetic: positions in bytes from the record's block
// offsets, the free space a pass may fill, and big-endian writes that wrap
// at the ring's end. Plain functions, so the cases can be tested alone.
#pragma once
#include <cstddef>
#include <cstdint>

namespace xma {

constexpr uint32_t kOutputBlockBytes = 256;  // the record counts the ring in these
constexpr uint32_t kSamplesPerBlock = 512;   // a decoder block: 512 samples per channel

// Bytes of one decoder block: channels x 512 values of 2 bytes.
constexpr uint32_t DecoderBlockBytes(uint32_t channels) { return channels * kSamplesPerBlock * 2; }

// A record offset (in 256-byte blocks) as a byte position. An offset at or
// past the ring's block count is taken modulo it, so no write leaves the
// ring. `blocks` must not be 0.
uint32_t RingPosition(uint32_t offset_blocks, uint32_t blocks);

// Bytes free from the write position up to the read position, rounded down
// to whole decoder blocks; equal positions mean the whole ring is free.
uint32_t RingFreeBytes(uint32_t read, uint32_t write, uint32_t size, uint32_t block_bytes);

// Writes the values big-endian from `position`, wrapping at `size`, and
// answers the position after the last one.
uint32_t WriteRingValues(uint8_t* ring, uint32_t size, uint32_t position, const int16_t* values,
                         size_t count);

}  // namespace xma
