// HostTable: everything the generated library calls in the host, handed to
// GameCode once. Slots 0-8 are the runtime entries (indirect calls, time
// base, memory and math helpers); then one slot per implemented import of
// the game's list, in ASCII order, each holding the import's registered
// implementation (GUEST_IMPORT) or a counted stub under its own name; then
// one slot per hooked guest function, in ascending address order, holding
// its registered hook body (GUEST_HOOK), else the game's own body
// (CallOriginal<N>), else a counting placeholder.
#pragma once
#include <cstddef>
#include <cstdint>

#include "runtime/binding/ppc_context.h"

// Built on first use (after every static registration) and read-only after.
const void* const* HostTable();
size_t HostTableSize();
// Whether the table has been made (registrations after that are not used).
bool HostTableMade();

// What the host table holds for an import name (its registered
// implementation or its counted stub), null when the game's list does not
// have the name. Lets other tables of imports hand out the same functions.
PPCFunc* HostTableImport(const char* name);

// Slot 1, the guest time base (50 MHz): the guest time code registers its
// VoskMftb from a static initialiser,
//   static const HostTimeBaseRegistrar registrar(&VoskMftb);
// until it does, the slot holds a default of the same rate.
using HostTimeBase = uint64_t (*)();
struct HostTimeBaseRegistrar {
  explicit HostTimeBaseRegistrar(HostTimeBase time_base);
};
uint64_t DefaultTimeBase();
