// Big-endian loads and stores of guest data. The guest is big-endian; every
// host access to guest memory goes through these swaps.
#pragma once
#include <cstdint>
#include <cstring>

inline uint16_t ByteSwap16(uint16_t v) { return __builtin_bswap16(v); }
inline uint32_t ByteSwap32(uint32_t v) { return __builtin_bswap32(v); }
inline uint64_t ByteSwap64(uint64_t v) { return __builtin_bswap64(v); }

inline uint8_t LoadBE8(const void* p) { return *static_cast<const uint8_t*>(p); }
inline uint16_t LoadBE16(const void* p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  return ByteSwap16(v);
}
inline uint32_t LoadBE32(const void* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return ByteSwap32(v);
}
inline uint64_t LoadBE64(const void* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return ByteSwap64(v);
}
inline void StoreBE8(void* p, uint8_t v) { *static_cast<uint8_t*>(p) = v; }
inline void StoreBE16(void* p, uint16_t v) {
  v = ByteSwap16(v);
  std::memcpy(p, &v, 2);
}
inline void StoreBE32(void* p, uint32_t v) {
  v = ByteSwap32(v);
  std::memcpy(p, &v, 4);
}
inline void StoreBE64(void* p, uint64_t v) {
  v = ByteSwap64(v);
  std::memcpy(p, &v, 8);
}
