/*
 * Calls the game's objects through their function tables from host code, and uses that to give
 * back references held by lookup records.
 */
#include "mods/school_art/guest_objects.h"

#include "mods/hooks/guest_peek.h"
#include "runtime/kernel/threads/guest_call.h"

namespace mods {

uint32_t ObjectFunction(uint32_t object, uint32_t entry) {
  const uint32_t table = PeekGuestWord(object);
  // Entries are four-byte guest addresses, so entry 15 lies at table + 60.
  return table == 0 ? 0 : PeekGuestWord(table + 4 * entry);
}

uint64_t CallObject(PPCContext& ctx, uint32_t object, uint32_t entry) {
  const uint32_t function = ObjectFunction(object, entry);
  return function == 0 ? 0 : GuestCall(ctx, function, {object});
}

void DropRecordReference(PPCContext& ctx, uint32_t record) {
  const uint32_t object = PeekGuestWord(record);
  uint8_t flag = 0;
  if (object != 0 && PeekGuestBytes(record + 4, &flag, 1) && flag != 0)
    CallObject(ctx, object, kDropReferenceEntry);
}

}  // namespace mods
