/*
 * Maps handle-level event calls onto the object layer: creation passes an empty name, so each call
 * builds a new object.
 */
#include "runtime/kernel/objects/host_events.h"

#include "runtime/kernel/objects/handle_table.h"
#include "runtime/kernel/objects/named_objects.h"

uint32_t CreateHostEvent() {
  const kernel::CreateResult made = kernel::CreateObject(
      {}, [] { return kernel::NewHostEvent(kernel::kTypeNotificationEvent, false); });
  return made.handle;
}

bool SetEventByHandle(uint32_t handle, bool state) {
  return SetEventState(ObjectFromHandle(handle), state);
}
