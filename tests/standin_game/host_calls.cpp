#include <cstdio>
#include <cstdlib>

#include "tests/standin_game/standin.h"

namespace standin {

const void* const* g_host_table = nullptr;

void CallImport(PPCContext& ctx, uint8_t* base, const char* name) {
  const size_t slot = binding_list::ImportSlot(name);
  // Slot 0 belongs to indirect calls, so 0 can stand for "not found".
  if (!slot) {
    std::fprintf(stderr, "stand-in: %s is no import of this game\n", name);
    std::abort();
  }
  HostSlot(slot)(ctx, base);
}

void CallIndirect(PPCContext& ctx, uint8_t* base, uint32_t target) {
  reinterpret_cast<void (*)(PPCContext&, uint8_t*, uint32_t)>(const_cast<void*>(g_host_table[0]))(
      ctx, base, target);
}

void CallHooked(PPCContext& ctx, uint8_t* base, uint32_t guest) {
  const size_t slot = binding_list::HookSlot(guest);
  if (!slot) {
    std::fprintf(stderr, "stand-in: %08X is not hooked in this game\n", guest);
    std::abort();
  }
  HostSlot(slot)(ctx, base);
}

}  // namespace standin
