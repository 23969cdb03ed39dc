// The checksum of a DXBC container: MD5 rounds over the bytes from offset 20
// (after the magic and the checksum field) with a last block of the
// container's own shape instead of MD5's padding:
//  - r = length mod 64 <= 55: one block [u32 bit count][r bytes][0x80][zeros]
//    with (bit count >> 2) | 1 at byte 60;
//  - r >= 56: [r bytes][0x80][zeros], then a block of zeros with the bit count
//    at byte 0 and (bit count >> 2) | 1 at byte 60.
// The four state words, little-endian, are the 16 bytes at offset 4.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

namespace dxbc {

// Over a whole container of size >= 20 bytes (the first 20 are skipped).
std::array<uint32_t, 4> ContainerChecksum(const uint8_t* container, size_t size);

// Writes the checksum into bytes 4-19 of the container.
void SealContainer(uint8_t* container, size_t size);

}  // namespace dxbc
