// The guest file read records an event before each read from a file ('R')
// and one after it ('r'): destination, byte count and file offset. Before a
// read, a watched page that it will write is unprotected, or the read fails.
#include "mods/events/sound_event_ring.h"
#include "mods/events/write_watch.h"
#include "services/fs/file_mod_hooks.h"

void RecordFileReadEvent(uint32_t buffer, uint32_t bytes, uint32_t offset, uint32_t phase) {
  if (phase == 0) mods::DisarmWatchForRead(buffer, bytes);
  mods::RecordSoundEvent(phase == 0 ? 'R' : 'r', buffer, bytes, offset);
}
