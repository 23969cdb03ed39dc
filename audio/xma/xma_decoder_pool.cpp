/*
 * Keeps lists of opened decoders by key in one map, with one mutex over the map and its lists. The
 * pool thread fills the lists, while callers take from and return to their ends. Taking doesn't
 * wake the thread: WakeXmaPool has to follow for a prompt refill. Opening, flushing and closing
 * run outside the mutex, so they hold up nobody at the pool.
 */
#include "audio/xma/xma_decoder_pool.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <vector>

namespace xma {
namespace {
struct Pool {
  std::mutex mutex;
  std::condition_variable wake;
  std::map<DecoderKey, std::vector<Decoder>> ready;
};
Pool& ThePool() {
  static auto* pool = new Pool();  // lives as long as the process
  return *pool;
}

// The first key (in order) that wants another decoder.
const DecoderKey* KeyWantingDecoder(const Pool& pool) {
  for (const auto& [key, decoders] : pool.ready) {
    if (key.rate != 0 && decoders.size() < kReadyDecodersPerKey) return &key;
  }
  return nullptr;
}
}  // namespace

void XmaPoolThread() {
  Pool& pool = ThePool();
  std::unique_lock<std::mutex> hold(pool.mutex);
  pool.ready[{32000, 1}];
  pool.ready[{32000, 2}];
  for (;;) {
    if (const DecoderKey* wanted = KeyWantingDecoder(pool)) {
      const DecoderKey key = *wanted;
      hold.unlock();
      Decoder decoder;
      const bool opened = OpenXmaDecoder(decoder, 0, key.rate, key.channels);
      hold.lock();
      if (!opened) return;  // the line is logged; contexts open their own from now on
      pool.ready[key].push_back(decoder);
      // Looks again before waiting, since a wake-up during the opening found nobody waiting and
      // would be lost.
      continue;
    }
    pool.wake.wait(hold);
  }
}

Decoder TakePoolDecoder(DecoderKey key) {
  Pool& pool = ThePool();
  std::lock_guard<std::mutex> hold(pool.mutex);
  // Indexing adds a new key with an empty list, which the pool thread's next pass can fill.
  std::vector<Decoder>& list = pool.ready[key];
  if (list.empty()) return {};
  const Decoder decoder = list.back();
  list.pop_back();
  return decoder;
}

void ReturnPoolDecoder(Decoder decoder) {
  if (!decoder.is_open()) return;
  FlushXmaDecoder(decoder);
  Pool& pool = ThePool();
  {
    // Confined to this block so that a surplus decoder is closed after the mutex is released.
    std::lock_guard<std::mutex> hold(pool.mutex);
    std::vector<Decoder>& list = pool.ready[decoder.key];
    if (list.size() < kMostPooledDecodersPerKey) {
      list.push_back(decoder);
      return;
    }
  }
  CloseXmaDecoder(decoder);
}

void WakeXmaPool() { ThePool().wake.notify_one(); }

size_t PooledDecoders(DecoderKey key) {
  Pool& pool = ThePool();
  std::lock_guard<std::mutex> hold(pool.mutex);
  auto it = pool.ready.find(key);
  return it == pool.ready.end() ? 0 : it->second.size();
}

}  // namespace xma
