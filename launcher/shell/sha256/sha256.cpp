/*
 * Computes a SHA-256 digest over data that arrives in pieces of any size. Add hands whole 64-byte
 * blocks to the chosen block function and keeps the remainder in pending_. Finish sends the
 * padding through Add as well, writes out the state and resets the object. Between calls
 * pending_count_ stays below 64.
 */
#include "launcher/shell/sha256/sha256.h"

#include <cstring>

#include "launcher/shell/sha256/sha256_blocks.h"

namespace sha256 {

bool EngineAvailable(Engine engine) {
  static const bool extensions = ShaExtensionsPresent();
  return engine == Engine::kPortable || extensions;
}

Engine BestEngine() {
  return EngineAvailable(Engine::kShaExtensions) ? Engine::kShaExtensions : Engine::kPortable;
}

Hash::Hash(Engine engine) : engine_(EngineAvailable(engine) ? engine : Engine::kPortable) {
  blocks_ = engine_ == Engine::kShaExtensions ? ShaExtensionBlocks : PortableBlocks;
  Reset();
}

void Hash::Reset() {
  static const uint32_t kInitial[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                       0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
  std::memcpy(state_, kInitial, sizeof(state_));
  total_ = 0;
  pending_count_ = 0;
}

void Hash::Add(const uint8_t* bytes, size_t count) {
  if (count == 0) return;
  total_ += count;
  if (pending_count_ != 0) {
    // Fills up the open block first: with 60 bytes pending and 70 added, 4 complete it, the next
    // 64 go straight from the caller's buffer and 2 stay pending.
    const size_t take = count < 64 - pending_count_ ? count : 64 - pending_count_;
    std::memcpy(pending_ + pending_count_, bytes, take);
    pending_count_ += take;
    bytes += take;
    count -= take;
    if (pending_count_ < 64) return;
    blocks_(state_, pending_, 1);
    pending_count_ = 0;
  }
  const size_t whole = count / 64;
  if (whole != 0) blocks_(state_, bytes, whole);
  std::memcpy(pending_, bytes + whole * 64, count % 64);
  pending_count_ = count % 64;
}

void Hash::Finish(uint8_t digest[32]) {
  // 0x80, zeros to 56 bytes mod 64, then the length in bits, big-endian.
  const uint64_t bits = total_ * 8;
  uint8_t tail[128] = {0x80};
  // With 55 bytes pending pad is 1, so 9 bytes close the block; with 56 it is 64, so 72 bytes fill
  // this block and one more. The bit count is taken beforehand because Add raises total_.
  const size_t pad = pending_count_ < 56 ? 56 - pending_count_ : 120 - pending_count_;
  for (int i = 0; i < 8; ++i) tail[pad + i] = uint8_t(bits >> (56 - 8 * i));
  Add(tail, pad + 8);
  for (int i = 0; i < 8; ++i) {
    digest[4 * i] = uint8_t(state_[i] >> 24);
    digest[4 * i + 1] = uint8_t(state_[i] >> 16);
    digest[4 * i + 2] = uint8_t(state_[i] >> 8);
    digest[4 * i + 3] = uint8_t(state_[i]);
  }
  Reset();
}

std::string DigestHex(const uint8_t digest[32]) {
  static const char kHex[] = "0123456789abcdef";
  std::string hex;
  for (int i = 0; i < 32; ++i) {
    hex.push_back(kHex[digest[i] >> 4]);
    hex.push_back(kHex[digest[i] & 15]);
  }
  return hex;
}

}  // namespace sha256
