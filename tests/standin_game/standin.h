// Inside the stand-in game library: the host table it was given and the
// ways generated code calls the host (import slots, indirect branches
// through slot 0, hook slots). Compiled once per game with GV_BINDING_LIST
// naming that game's list, like the real library.
#pragma once
#include <cstdint>

#include "runtime/binding/binding_list.h"
#include "runtime/binding/ppc_context.h"
#include "tests/standin_game/standin_layout.h"

namespace standin {

extern const void* const* g_host_table;

inline PPCFunc* HostSlot(size_t slot) {
  return reinterpret_cast<PPCFunc*>(const_cast<void*>(g_host_table[slot]));
}
// An import by name, as generated code calls it (the slot of its name).
void CallImport(PPCContext& ctx, uint8_t* base, const char* name);
// An indirect branch: host table slot 0 with the guest target.
void CallIndirect(PPCContext& ctx, uint8_t* base, uint32_t target);
// A direct call of a hooked guest function: its hook slot.
void CallHooked(PPCContext& ctx, uint8_t* base, uint32_t guest);

inline uint32_t MainCode(uint32_t offset) { return binding_list::kModules[0].code_base + offset; }

// Test scenarios the entry function can run, each in its own file:
//   STANDIN_SCENARIO(exit_code) { ctx.r3 = 0x1234; }
// runs when GV_STANDIN_SCENARIO is "exit_code". ctx is the entry's context;
// what is left in r3 is the entry's result (the main thread's exit code).
using ScenarioFn = void(PPCContext& ctx, uint8_t* base);
struct ScenarioRegistrar {
  ScenarioRegistrar(const char* name, ScenarioFn* fn);
};
ScenarioFn* FindScenario(const char* name);

// Further "recompiled" functions that scenarios bring along (thread entries,
// APC and DPC routines), each at its own offset in the main module's code
// (standin_layout.h lists the offsets):
//   STANDIN_FUNCTION(kWorkerOffset, Worker) { ... }
struct FunctionRegistrar {
  FunctionRegistrar(uint32_t offset, PPCFunc* fn);
};
struct ExtraFunction {
  uint32_t offset;
  PPCFunc* fn;
};
// The registered functions (count in *n).
const ExtraFunction* ExtraFunctions(size_t* n);

}  // namespace standin

#define STANDIN_FUNCTION(offset, name)                                                 \
  namespace standin::functions {                                                       \
  void name(PPCContext& ctx, uint8_t* base);                                           \
  }                                                                                    \
  static const ::standin::FunctionRegistrar gv_function_##name(offset, &::standin::functions::name); \
  void standin::functions::name([[maybe_unused]] PPCContext& ctx, [[maybe_unused]] uint8_t* base)

#define STANDIN_SCENARIO(name)                                                         \
  namespace standin::scenarios {                                                       \
  void name(PPCContext& ctx, uint8_t* base);                                           \
  }                                                                                    \
  static const ::standin::ScenarioRegistrar gv_scenario_##name(#name, &::standin::scenarios::name); \
  void standin::scenarios::name([[maybe_unused]] PPCContext& ctx, [[maybe_unused]] uint8_t* base)
