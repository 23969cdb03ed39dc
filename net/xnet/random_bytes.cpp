#include "net/xnet/random_bytes.h"

#include <windows.h>
#include <bcrypt.h>

#include <chrono>
#include <mutex>
#include <random>

#include "runtime/memory/guest_memory.h"

namespace {

// 32 bits from the system's generator (std::random_device has been
// deterministic in some mingw builds); the clock only if that fails.
uint32_t SeedBits() {
  uint32_t seed = 0;
  if (BCryptGenRandom(nullptr, reinterpret_cast<PUCHAR>(&seed), sizeof seed,
                      BCRYPT_USE_SYSTEM_PREFERRED_RNG) >= 0) {
    return seed;
  }
  return static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

}  // namespace

void RandomBytes(uint32_t guest_address, uint32_t count) {
  static std::mutex mutex;
  std::lock_guard<std::mutex> hold(mutex);
  static std::mt19937 engine(SeedBits());
  uint8_t* out = GuestToHost(guest_address);
  for (uint32_t i = 0; i < count; ++i) out[i] = static_cast<uint8_t>(engine());
}
