// Where the game's own sound mixer keeps four counters that the XMA
// statistics show beside the host's: each game's build defines them in its
// folder under hosts/.
#pragma once
#include <cstdint>

namespace xma {

struct MixerCounterAddresses {
  uint32_t slept;     // times it slept waiting for samples
  uint32_t given_up;  // times it gave up waiting
  uint32_t after_ms;  // how long it waits before giving up
  uint32_t errors;
};

const MixerCounterAddresses& GameMixerCounters();

}  // namespace xma
