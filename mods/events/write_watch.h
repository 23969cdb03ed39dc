// VOSK_WATCHTAGS: the first write into a freshly unpacked page that holds the
// tags "hDES" is trapped and logged with the writer. The page is made
// read-only; a first vectored exception handler makes it writable again at
// the first write, logs it and lets the write complete. The game's own file
// reads can't be trapped that way (a read into a read-only page fails), so a
// read that will write the watched page unprotects it first.
#pragma once
#include <atomic>
#include <cstdint>

namespace mods {

// An unpacked output [address, address + size): arms the watch on the page
// of its first 4-byte group "hDES" when the switch is on and no page is
// watched yet.
void WatchInflateOutput(uint32_t address, uint32_t size);
// Before the guest file read writes [destination, destination + bytes).
void DisarmWatchForRead(uint32_t destination, uint32_t bytes);

// The watched page's host address, 0 when none; read on every guest file
// read, so that reads skip the watch with one load while nothing is watched.
extern std::atomic<uintptr_t> g_watched_page;
inline bool WatchArmed() { return g_watched_page.load(std::memory_order_relaxed) != 0; }

}  // namespace mods
