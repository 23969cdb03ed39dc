/*
 * Returns game A's four counter addresses from a compile-time constant shared by all callers.
 */
#include "audio/xma_decoding/xma_mixer_counters.h"

namespace xma {

const MixerCounterAddresses& GameMixerCounters() {
  static constexpr MixerCounterAddresses kCounters{0x8335692C, 0x83356924, 0x832DA5D0, 0x83356928};
  return kCounters;
}

}  // namespace xma
