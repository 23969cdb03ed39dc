// The stand-in game library bound in the test process itself (once, as a
// host program binds game_code.dll), with the guest address space reserved,
// the stand-in's table-database directory and builder region committed, and
// the library's test exports at hand. Host fakes can be placed at fixed
// guest addresses of the main module for GuestCall.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "runtime/binding/ppc_context.h"

namespace testkit {

struct StandinInProcess {
  uint64_t (*body_calls)(int n);
  void (*set_body)(int n, PPCFunc* fn);     // null fn: kBodyAnswer + n again
  void (*use_tdb_engine)(int on);
  size_t (*tdb_record)(int errors, char* out, size_t out_size);

  // The engine's errors (or what it ran) since the last read, one line each.
  std::string TdbErrors() const;
  std::string TdbRan() const;
};

// Binds game A's stand-in (vosk12) on first use; null when that failed.
const StandinInProcess* BindStandinInProcess();

// Enters fn in the main module's function table at guest code address
// `address`, so that FindGuestFunction and GuestCall reach it.
void PlaceGuestFake(uint32_t address, PPCFunc* fn);

}  // namespace testkit
