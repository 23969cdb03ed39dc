/*
 * Hashes a container with MD5's round function but its own final block, and stores the result in
 * the container's header. ContainerChecksum runs Round over the full 64-byte blocks, then builds
 * one or two closing blocks from the remaining bytes and the bit count. SealContainer writes the
 * four state words over the checksum field, which lies outside the hashed range, so sealing twice
 * gives the same bytes. Sealing has to be the last change to a container.
 */
#include "gpu/dxbc/dxbc_checksum.h"

#include <cstring>

namespace dxbc {
namespace {

constexpr uint32_t kShift[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                                 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                                 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                                 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

// floor(abs(sin(i + 1)) * 2^32), MD5's round constants.
constexpr uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

// n must be 1 to 31, since a shift by 32 is undefined; kShift holds 4 to 23.
uint32_t RotateLeft(uint32_t v, uint32_t n) { return (v << n) | (v >> (32 - n)); }

// Going byte by byte makes the result independent of the pointer's alignment and the machine's
// byte order.
uint32_t LoadLE32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

void StoreLE32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}

// One MD5 compression of 64 bytes into state. Each group of 16 steps has its own mixing function f
// and its own order g of reading the words: steps 16 and 17 read words 1 and 6, step 32 reads word
// 5.
void Round(std::array<uint32_t, 4>& state, const uint8_t* block) {
  uint32_t m[16];
  for (int i = 0; i < 16; ++i) m[i] = LoadLE32(block + 4 * i);
  uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
  for (uint32_t i = 0; i < 64; ++i) {
    uint32_t f, g;
    if (i < 16) {
      f = (b & c) | (~b & d);
      g = i;
    } else if (i < 32) {
      f = (d & b) | (~d & c);
      g = (5 * i + 1) % 16;
    } else if (i < 48) {
      f = b ^ c ^ d;
      g = (3 * i + 5) % 16;
    } else {
      f = c ^ (b | ~d);
      g = (7 * i) % 16;
    }
    const uint32_t next = d;
    d = c;
    c = b;
    b = b + RotateLeft(a + f + kSine[i] + m[g], kShift[i]);
    a = next;
  }
  // The block's result is added to the old state, not stored over it, which chains the blocks.
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
}

}  // namespace

// Below 20 bytes there is nothing to hash and the initial state comes back unchanged.
std::array<uint32_t, 4> ContainerChecksum(const uint8_t* container, size_t size) {
  std::array<uint32_t, 4> state = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
  if (size < 20) return state;
  const uint8_t* data = container + 20;
  const size_t length = size - 20;
  const uint32_t bits = static_cast<uint32_t>(length * 8);
  const size_t full = length - length % 64;
  for (size_t at = 0; at < full; at += 64) Round(state, data + at);
  const size_t rest = length - full;
  uint8_t block[64] = {};
  // With 55 bytes left, the count takes bytes 0-3, the data 4-58 and the 0x80 byte 59, just short
  // of the word at 60. One byte more needs the second block.
  if (rest < 56) {
    StoreLE32(block, bits);
    std::memcpy(block + 4, data + full, rest);
    block[4 + rest] = 0x80;
    // For 100 hashed bytes, bits is 800 and this word is 201.
    StoreLE32(block + 60, (bits >> 2) | 1);
    Round(state, block);
  } else {
    std::memcpy(block, data + full, rest);
    if (rest < 64) block[rest] = 0x80;
    Round(state, block);
    // Clears the data bytes, which would otherwise be hashed again in the last block.
    std::memset(block, 0, sizeof block);
    StoreLE32(block, bits);
    StoreLE32(block + 60, (bits >> 2) | 1);
    Round(state, block);
  }
  return state;
}

void SealContainer(uint8_t* container, size_t size) {
  if (size < 20) return;
  const std::array<uint32_t, 4> sum = ContainerChecksum(container, size);
  for (int i = 0; i < 4; ++i) StoreLE32(container + 4 + 4 * i, sum[i]);
}

}  // namespace dxbc
