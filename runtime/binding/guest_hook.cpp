#include "runtime/binding/guest_hook.h"

#include <map>

#include "runtime/binding/host_table.h"
#include "runtime/log/log.h"

namespace {
struct Registered {
  PPCFunc* body;
  const char* name;
};
// Filled by static initialisers before main; read-only once the host table
// is built.
std::map<uint32_t, Registered>& Registry() {
  static auto* registry = new std::map<uint32_t, Registered>();
  return *registry;
}
}  // namespace

void RegisterGuestHook(uint32_t guest_address, PPCFunc* body, const char* name) {
  if (HostTableMade()) {
    Log("hooks: %s for %08X comes after the host table was made and is not used", name,
        guest_address);
    return;
  }
  auto [it, fresh] = Registry().insert({guest_address, {body, name}});
  if (!fresh && it->second.body != body) {
    // Two bodies for one function is a build mistake; keep the first so the
    // outcome does not depend on link order, and say so.
    Log("hooks: %s and %s both hook %08X; %s is used", it->second.name, name, guest_address,
        it->second.name);
  }
}

PPCFunc* FindGuestHook(uint32_t guest_address) {
  auto it = Registry().find(guest_address);
  return it == Registry().end() ? nullptr : it->second.body;
}

const char* FindGuestHookName(uint32_t guest_address) {
  auto it = Registry().find(guest_address);
  return it == Registry().end() ? nullptr : it->second.name;
}
