// Defines this host build's binding (ThisGameBinding), its GuestModule
// records and its counted stubs and hook defaults from the game's list.
// Include it in exactly one file per game, after defining GV_BINDING_LIST
// (hosts/<game>/binding_tables.cpp).
#pragma once
#include <array>
#include <cstring>
#include <utility>

#include "runtime/binding/binding_list.h"
#include "runtime/binding/call_original.h"
#include "runtime/binding/game_binding.h"
#include "runtime/image/guest_module.h"
#include "runtime/binding/unimplemented_imports.h"

namespace {
namespace game_tables {
using namespace binding_list;

// A counted stub per import slot, under the slot's own name.
template <size_t I>
void ImportStub(PPCContext& ctx, uint8_t*) {
  ReportUnimplementedImport(ctx, kImports[I].name);
}
// The counting placeholder of a hooked function without a game body.
template <size_t H>
void HookPlaceholder(PPCContext& ctx, uint8_t*) {
  ReportUnimplementedImport(ctx, kHooks[H].placeholder);
}
template <size_t H>
constexpr PPCFunc* HookDefault() {
  if constexpr (kHooks[H].body == kNoBody) {
    return &HookPlaceholder<H>;
  } else {
    return &CallOriginal<kHooks[H].body>;
  }
}

template <size_t... I>
constexpr std::array<GameBindingImport, kImportCount> MakeImports(std::index_sequence<I...>) {
  return {GameBindingImport{kImports[I].name, kImports[I].reserved, &ImportStub<I>}...};
}
template <size_t... H>
constexpr std::array<GameBindingHook, kHookCount> MakeHooks(std::index_sequence<H...>) {
  return {GameBindingHook{kHooks[H].guest, kHooks[H].body, HookDefault<H>()}...};
}

constexpr auto kImportTable = MakeImports(std::make_index_sequence<kImportCount>());
constexpr auto kHookTable = MakeHooks(std::make_index_sequence<kHookCount>());

template <size_t... M>
constexpr std::array<GuestModule, kModuleCount> MakeModules(std::index_sequence<M...>) {
  return {GuestModule{kModules[M].name, kModules[M].image_base, kModules[M].image_size,
                      kModules[M].code_base, kModules[M].code_size, nullptr, 0, 0, 0, 0,
                      false}...};
}
// Constant-initialised: the records' geometry is read by static
// initialisers of other files (the indirect call's main-module range).
constinit std::array<GuestModule, kModuleCount> g_modules =
    MakeModules(std::make_index_sequence<kModuleCount>());
}  // namespace game_tables
}  // namespace

const GameBinding& ThisGameBinding() {
  using namespace game_tables;
  static const GameBinding binding{kBindingConstant, kGameName,   kImportTable.data(),
                                   kImportCount,     kHookTable.data(), kHookCount,
                                   kSCodeSize,       kModuleCount};
  return binding;
}

GuestModule* const g_guest_modules = game_tables::g_modules.data();
const size_t g_guest_module_count = game_tables::kModuleCount;

GuestModule* FindGuestModuleRecord(const char* name) {
  for (GuestModule& m : game_tables::g_modules) {
    if (std::strcmp(m.name, name) == 0) return &m;
  }
  return nullptr;
}
