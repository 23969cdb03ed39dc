// SHA-256 (FIPS 180-4) in our own code, fed in pieces. The block function is
// chosen once at run time: the SHA extensions where the processor has them
// (several times faster than the operating system's provider), else portable
// C++.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace sha256 {

enum class Engine { kPortable, kShaExtensions };

// Whether this processor runs the engine (kPortable always does).
bool EngineAvailable(Engine engine);
// The fastest engine this processor runs.
Engine BestEngine();

class Hash {
 public:
  Hash() : Hash(BestEngine()) {}
  // An engine this processor lacks falls back to kPortable.
  explicit Hash(Engine engine);
  void Add(const uint8_t* bytes, size_t count);
  // The digest of everything added; the object starts over afterwards.
  void Finish(uint8_t digest[32]);
  Engine engine() const { return engine_; }

 private:
  using BlockFunction = void (*)(uint32_t state[8], const uint8_t* blocks, size_t count);
  void Reset();
  Engine engine_;
  BlockFunction blocks_;
  uint32_t state_[8];
  uint64_t total_ = 0;  // bytes added
  uint8_t pending_[64];
  size_t pending_count_ = 0;
};

// 32 bytes of a digest as 64 lower-case hexadecimal characters, high nibble first.
std::string DigestHex(const uint8_t digest[32]);

}  // namespace sha256
