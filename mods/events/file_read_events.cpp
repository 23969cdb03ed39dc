// The guest file read records an event before each read from a file ('R')
// and one after it ('r'): destination, byte count and file offset. Before a
// read, a watched page that it will write is unprotected, or the read fails.
#include "mods/events/sound_event_ring.h"
#include "mods/events/write_watch.h"
#include "services/fs/file_mod_hooks.h"

namespace {
// A read while a page is watched: the watch first, then the event.
[[gnu::noinline, gnu::cold]] void RecordWatchedRead(uint32_t buffer, uint32_t bytes, uint32_t offset) {
  mods::DisarmWatchForRead(buffer, bytes);
  mods::RecordSoundEvent('R', buffer, bytes, offset);
}
}  // namespace

// The common case calls nothing: one load for the watch, the event's slot
// and stores inline (this file is compiled with the small code model, see
// file_read_events.cmake, so the ring and the watch are reached directly).
void RecordFileReadEvent(uint32_t buffer, uint32_t bytes, uint32_t offset, uint32_t phase) {
  if (phase == 0 && mods::WatchArmed()) [[unlikely]] return RecordWatchedRead(buffer, bytes, offset);
  mods::RecordSoundEvent(phase == 0 ? 'R' : 'r', buffer, bytes, offset);
}
