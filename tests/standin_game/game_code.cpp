// The stand-in for the generated game library: GameCode checks the binding
// constant, keeps the host table, and hands back s_code: one mapping list per
// module (the hand-written functions and, at every hooked address, a body
// that goes to the hook's host table slot, as generated code does), then the
// game bodies, which count their runs and answer kBodyAnswer + N.
#include <array>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "tests/standin_game/standin.h"
#include "tests/standin_game/standin_functions.h"
#include "tests/standin_game/tdb_engine.h"

namespace standin {
namespace {
using namespace binding_list;

uint64_t g_body_calls[kSCodeSize];
PPCFunc* g_body_override[kSCodeSize];  // a test's own behaviour of body N

template <size_t H>
void HookForwarder(PPCContext& ctx, uint8_t* base) {
  HostSlot(kFirstHookSlot + H)(ctx, base);
}

template <int N>
void GameBody(PPCContext& ctx, uint8_t* base) {
  __atomic_add_fetch(&g_body_calls[N], 1, __ATOMIC_RELAXED);
  if (PPCFunc* own = __atomic_load_n(&g_body_override[N], __ATOMIC_ACQUIRE)) {
    own(ctx, base);
    return;
  }
  ctx.r3 = kBodyAnswer + N;
}

template <size_t... H>
constexpr std::array<PPCFunc*, kHookCount> MakeForwarders(std::index_sequence<H...>) {
  return {&HookForwarder<H>...};
}
template <size_t K>
constexpr PPCFunc* BodyOf() {
  if constexpr (kBodies[K].index < 0) {
    return nullptr;
  } else {
    return &GameBody<kBodies[K].index>;
  }
}
template <size_t... K>
constexpr std::array<PPCFunc*, sizeof...(K)> MakeBodies(std::index_sequence<K...>) {
  return {BodyOf<K>()...};
}
constexpr size_t kBodyRows = sizeof(kBodies) / sizeof(kBodies[0]);

std::vector<PPCFuncMapping> g_mappings[kModuleCount];
const void* g_s_code[kSCodeSize];

bool InModule(size_t m, uint32_t guest) {
  return guest >= kModules[m].code_base && guest - kModules[m].code_base < kModules[m].code_size;
}

void BuildSCode() {
  const ModuleRow& main = kModules[0];
  g_mappings[0] = {{main.code_base + kEntryOffset, &Entry},
                   {main.code_base + kAddOneOffset, &AddOne},
                   {main.code_base + kCallR3Offset, &CallR3},
                   {main.code_base + main.code_size - kLastWordOffset, &LastWord}};
  size_t extra_count = 0;
  const ExtraFunction* extra = ExtraFunctions(&extra_count);
  for (size_t i = 0; i < extra_count; ++i) {
    const uint32_t guest = main.code_base + extra[i].offset;
    for (const HookRow& hook : kHooks) {
      if (hook.guest == guest) {
        std::fprintf(stderr, "stand-in: scenario function at %08X is a hooked address\n", guest);
        std::abort();
      }
    }
    g_mappings[0].push_back({guest, extra[i].fn});
  }
  if (kModuleCount > 1) {
    g_mappings[1] = {{kModules[1].code_base + kSecondAddTwoOffset, &SecondAddTwo}};
  }
  static constexpr auto forwarders = MakeForwarders(std::make_index_sequence<kHookCount>());
  for (size_t h = 0; h < kHookCount; ++h) {
    for (size_t m = 0; m < kModuleCount; ++m) {
      if (InModule(m, kHooks[h].guest)) g_mappings[m].push_back({kHooks[h].guest, forwarders[h]});
    }
  }
  for (size_t m = 0; m < kModuleCount; ++m) {
    g_mappings[m].push_back({0, nullptr});
    g_s_code[m] = g_mappings[m].data();
  }
  static constexpr auto bodies = MakeBodies(std::make_index_sequence<kBodyRows>());
  for (size_t k = 0; k < kBodyRows; ++k) {
    if (kBodies[k].index >= 0) g_s_code[kBodies[k].index] = reinterpret_cast<const void*>(bodies[k]);
  }
}
}  // namespace

void SetBodyOverride(int n, PPCFunc* fn) {
  if (n >= 0 && static_cast<size_t>(n) < kSCodeSize) __atomic_store_n(&g_body_override[n], fn, __ATOMIC_RELEASE);
}
}  // namespace standin

extern "C" __declspec(dllexport) const void* const* GameCode(uint64_t binding_constant,
                                                               const void* const* host_table) {
  if (binding_constant != binding_list::kBindingConstant) return nullptr;
  standin::g_host_table = host_table;
  standin::BuildSCode();
  return standin::g_s_code;
}

// How often game body N has run (tests).
extern "C" __declspec(dllexport) uint64_t StandinBodyCalls(int n) {
  if (n < 0 || static_cast<size_t>(n) >= binding_list::kSCodeSize) return 0;
  return __atomic_load_n(&standin::g_body_calls[n], __ATOMIC_RELAXED);
}
