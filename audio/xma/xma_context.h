// The host's side of each hardware context: a Context kept under shared
// ownership in a map ordered by the record's guest address (the order in
// which the decoding threads visit contexts). The map's mutex is held only
// to look up, insert, remove or copy references, never while a Context's
// own lock is taken; lookups and copies hold it shared, so the game's
// imports and the workers never wait for each other there.
//
// The locks here are the host's slim locks (kernel::HostMutex): a game
// thread and a worker hand a context back and forth many times a second,
// and winpthreads' mutex and condition variable, behind std::mutex, make
// every such wait and wake a round trip through the Wine server.
#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "audio/xma/xma_decoder.h"
#include "runtime/kernel/objects/host_sync.h"

namespace xma {

struct Context {
  Context(uint32_t hardware_address, uint32_t id) : hardware_address(hardware_address), id(id) {}
  ~Context();  // closes the decoder
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;

  const uint32_t hardware_address;
  const uint32_t id;
  kernel::HostMutex lock;  // guards the rest and the hardware record while the host works on it
  std::atomic<bool> enabled{false};
  Decoder decoder;
  uint32_t packet_index = 0;
  uint32_t packets_to_skip = 0;
  std::vector<int16_t> pending_samples;
  uint64_t values_to_discard = 0;
  uint64_t packets_fed = 0;  // never reset
  bool padded = false;
  std::deque<std::array<uint8_t, 2048>> recent_packets;  // the last 4 fed
  uint64_t frames = 0;
  uint64_t samples = 0;
  uint64_t silence_values = 0;
  bool looping_logged = false;
  bool rejection_logged = false;
  // Input packets and the output ring lie where the game put them: each
  // kind of address outside committed guest memory is logged once.
  bool input_memory_logged = false;
  bool ring_memory_logged = false;
};

using ContextRef = std::shared_ptr<Context>;

// Adds a Context for a new hardware record (ids from 0, one per call).
ContextRef AddXmaContext(uint32_t hardware_address);
// A new reference to the Context of a record, or null.
ContextRef FindXmaContext(uint32_t hardware_address);
// Takes the Context out of the map; null when there is none.
ContextRef RemoveXmaContext(uint32_t hardware_address);
// References to every Context, in ascending record address.
std::vector<ContextRef> XmaContextSnapshot();
// The same into `out` (emptied first; its storage is kept for the next pass).
void XmaContextSnapshot(std::vector<ContextRef>& out);

// Waits of the game's threads for a Context's lock longer than 1 ms.
struct WaitStatistics {
  std::atomic<uint32_t> waits{0};
  std::atomic<int64_t> total_ns{0};
  std::atomic<int64_t> longest_ns{0};
  std::atomic<uint32_t> longest_thread{0};
};
WaitStatistics& XmaWaitStatistics();

// Locks a Context for an import, counting a wait of more than 1 ms. A lock
// held for a moment (a worker's turn, another import) is waited for without
// sleeping; a longer hold puts the caller to sleep.
std::unique_lock<kernel::HostMutex> LockForImport(Context& context);

// The decoding threads' work signal: a counter that moves on whenever a
// context may have work, and a condition variable to wait on it. The counter
// changes under the mutex (so a waiter can't miss it) and can be read
// without it by a worker that watches for work for a moment before waiting.
// `sleepers` counts the workers asleep on the condition variable (changed
// under the mutex), so a signal with nobody asleep wakes nobody.
struct WorkSignal {
  kernel::HostMutex mutex;
  std::atomic<uint64_t> counter{0};
  std::atomic<uint32_t> sleepers{0};
  kernel::HostConditionVariable wake;
};
WorkSignal& XmaWorkSignal();
// Moves the counter on and wakes every waiter (no other lock held).
void SignalXmaWork();

}  // namespace xma
