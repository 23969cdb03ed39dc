/*
 * Builds the array of host function pointers that the generated code calls by slot number. The
 * first request for the table gathers the fixed entries, then one function per import and per
 * hook, taking a registered body where there is one and the game list's default otherwise. Later
 * requests return the same array, so registrations have to come before the first one.
 */
#include "runtime/binding/host_table.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <vector>

#include "runtime/binding/call_indirect.h"
#include "runtime/binding/game_binding.h"
#include "runtime/binding/guest_hook.h"
#include "runtime/binding/guest_import.h"

namespace {
void* MemCopy(void* to, const void* from, size_t n) { return std::memcpy(to, from, n); }
void* MemSet(void* to, int value, size_t n) { return std::memset(to, value, n); }
void* MemMove(void* to, const void* from, size_t n) { return std::memmove(to, from, n); }
int MemCompare(const void* a, const void* b, size_t n) { return std::memcmp(a, b, n); }
// std::log2, std::exp2 and std::sqrt are overloaded; these wrappers fix one signature for each
// slot.
float Log2f(float v) { return std::log2(v); }
float Exp2f(float v) { return std::exp2(v); }
double Sqrt(double v) { return std::sqrt(v); }

HostTimeBase& RegisteredTimeBase() {
  // Null needs no run-time initialisation, and the function-local static lets a registrar in any
  // file set it safely before main.
  static HostTimeBase time_base = nullptr;
  return time_base;
}

template <typename F>
const void* Entry(F* f) {
  return reinterpret_cast<const void*>(f);
}

std::vector<const void*> Build() {
  const GameBinding& game = ThisGameBinding();
  std::vector<const void*> table;
  table.reserve(9 + game.import_count + game.hook_count);
  // The order of these nine pushes is the slot numbering shared with the generated code; a new
  // entry among them would shift every import and hook.
  table.push_back(Entry(&VoskCallIndirect));
  table.push_back(Entry(RegisteredTimeBase() ? RegisteredTimeBase() : &DefaultTimeBase));
  table.push_back(Entry(&MemCopy));
  table.push_back(Entry(&MemSet));
  table.push_back(Entry(&MemMove));
  table.push_back(Entry(&MemCompare));
  table.push_back(Entry(&Log2f));
  table.push_back(Entry(&Exp2f));
  table.push_back(Entry(&Sqrt));
  for (size_t i = 0; i < game.import_count; ++i) {
    const GameBindingImport& row = game.imports[i];
    // A reserved row keeps its slot but is never looked up, so an implementation registered under
    // its log name isn't bound.
    PPCFunc* fn = row.reserved ? nullptr : FindGuestImport(row.name);
    table.push_back(Entry(fn ? fn : row.counted_stub));
  }
  for (size_t i = 0; i < game.hook_count; ++i) {
    const GameBindingHook& row = game.hooks[i];
    PPCFunc* fn = FindGuestHook(row.guest);
    table.push_back(Entry(fn ? fn : row.call_original));
  }
  return table;
}

std::atomic<bool> g_made{false};

const std::vector<const void*>& Table() {
  static const std::vector<const void*> table = [] {
    std::vector<const void*> t = Build();
    // Set only after Build has returned, so the flag never reports a table that is still being
    // filled.
    g_made.store(true);
    return t;
  }();
  return table;
}
}  // namespace

HostTimeBaseRegistrar::HostTimeBaseRegistrar(HostTimeBase time_base) {
  RegisteredTimeBase() = time_base;
}

const void* const* HostTable() { return Table().data(); }
size_t HostTableSize() { return Table().size(); }
bool HostTableMade() { return g_made.load(); }

PPCFunc* HostTableImport(const char* name) {
  const GameBinding& game = ThisGameBinding();
  for (size_t i = 0; i < game.import_count; ++i) {
    if (!game.imports[i].reserved && std::strcmp(game.imports[i].name, name) == 0) {
      // Import row i sits behind the nine fixed slots: row 0 is slot 9, row 5 is slot 14.
      return reinterpret_cast<PPCFunc*>(const_cast<void*>(Table()[9 + i]));
    }
  }
  return nullptr;
}
