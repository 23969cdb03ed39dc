// The guest file read records an event before each read from a file ('R')
// and one after it ('r'): destination, byte count and file offset.
#include "mods/events/sound_event_ring.h"
#include "services/fs/file_mod_hooks.h"

void RecordFileReadEvent(uint32_t buffer, uint32_t bytes, uint32_t offset, uint32_t phase) {
  mods::RecordSoundEvent(phase == 0 ? 'R' : 'r', buffer, bytes, offset);
}
