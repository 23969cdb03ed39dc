/*
 * Hands out the four fixed guest addresses where this build's mixer keeps its counters.
 */
#include "audio/xma_decoding/xma_mixer_counters.h"

namespace xma {

const MixerCounterAddresses& GameMixerCounters() {
  static constexpr MixerCounterAddresses kCounters{0x83C448CC, 0x83C448C4, 0x83BA06F0, 0x83C448C8};
  return kCounters;
}

}  // namespace xma
