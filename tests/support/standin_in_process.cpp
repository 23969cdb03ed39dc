#include "tests/support/standin_in_process.h"

#include <windows.h>

#include <cstring>
#include <stdexcept>

#include "runtime/image/guest_module.h"
#include "runtime/memory/guest_memory.h"
#include "runtime/startup_steps.h"
#include "tests/standin_game/standin_layout.h"
#include "tests/support/standin_game.h"

namespace testkit {
namespace {
template <typename F>
F Export(HMODULE lib, const char* name) {
  return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(lib, name)));
}

// Each module's function table gets the library's mappings (only the
// pages holding entries are committed), as the module loader would.
bool FillFunctionTables() {
  for (GuestModule& m : GuestModules()) {
    for (const PPCFuncMapping* p = m.mappings; p && p->host; ++p) {
      // The lower bound is tested first because the unsigned subtraction after it would wrap for
      // an address below the module.
      if (p->guest < m.code_base || p->guest - m.code_base >= m.code_size) continue;
      // Each 4-byte guest instruction has an 8-byte host pointer in the table, hence the doubling:
      // code offset 0x10 has its entry at table offset 0x20.
      const uint32_t entry = m.FunctionTable() + static_cast<uint32_t>(p->guest - m.code_base) * 2;
      if (!CommitGuestMemory(entry & ~0xFFFu, 0x1000)) return false;
      std::memcpy(GuestToHost(entry), &p->host, sizeof(p->host));
    }
    // The release store comes after the entries, so a thread that sees loaded with an acquire load
    // also sees the filled table.
    m.loaded.store(true, std::memory_order_release);
  }
  return true;
}

std::string Read(const StandinInProcess& s, int errors) {
  std::string out(1 << 16, '\0');
  out.resize(s.tdb_record(errors, out.data(), out.size()));
  return out;
}
}  // namespace

std::string StandinInProcess::TdbErrors() const { return Read(*this, 1); }
std::string StandinInProcess::TdbRan() const { return Read(*this, 0); }

const StandinInProcess* BindStandinInProcess() {
  // The static initialiser runs once, even with several threads calling, and its result is kept:
  // after a failure later calls return null without trying again.
  static const StandinInProcess* bound = []() -> const StandinInProcess* {
    if (!GuestBase() && !ReserveGuestMemory()) return nullptr;
    if (!CommitGuestMemory(standin::kTdbDirectoryAddress, 4 * (1 + standin::kTdbDirectoryMax)) ||
        !CommitGuestMemory(standin::kTdbRegionAddress, standin::kTdbRegionSize))
      return nullptr;
    wchar_t old[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, old);
    SetCurrentDirectoryW(StandinGameFolder("vosk12").c_str());
    const bool ok = LoadGameCode();
    SetCurrentDirectoryW(old);
    HMODULE lib = GetModuleHandleW(L"game_code.dll");
    if (!ok || !lib || !FillFunctionTables()) return nullptr;
    auto* s = new StandinInProcess{
        Export<uint64_t (*)(int)>(lib, "StandinBodyCalls"),
        Export<void (*)(int, PPCFunc*)>(lib, "StandinSetBody"),
        Export<void (*)(int)>(lib, "StandinUseTdbEngine"),
        Export<size_t (*)(int, char*, size_t)>(lib, "StandinTdbRecord")};
    if (!s->body_calls || !s->set_body || !s->use_tdb_engine || !s->tdb_record) return nullptr;
    return s;
  }();
  return bound;
}

// Bind first: filling the tables writes the library's own mappings and would replace a fake placed
// earlier at a mapped address.
void PlaceGuestFake(uint32_t address, PPCFunc* fn) {
  GuestModule& main = MainGuestModule();
  if (address < main.code_base || address - main.code_base >= main.code_size)
    throw std::runtime_error("a guest fake outside the main module's code");
  const uint32_t entry = main.FunctionTable() + (address - main.code_base) * 2;
  if (!CommitGuestMemory(entry & ~0xFFFu, 0x1000)) throw std::runtime_error("function table page");
  std::memcpy(GuestToHost(entry), &fn, sizeof(fn));
  main.loaded.store(true, std::memory_order_release);
}

}  // namespace testkit
