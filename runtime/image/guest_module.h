// The built-in records of the guest modules the generated library was made
// from (game A: default.xex and RenderPlugin.xex.dll; game B: default.xex).
// The expected ranges are fixed by the game's binding list; LoadGameCode
// stores each module's mapping list, LoadModule the rest.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>

#include "runtime/binding/ppc_context.h"

struct GuestModule {
  const char* name;
  uint32_t image_base;
  uint32_t image_size;
  uint32_t code_base;
  uint32_t code_size;
  const PPCFuncMapping* mappings;  // s_code[i], set by LoadGameCode
  uint32_t entry_point;            // the rest is set by LoadModule
  uint32_t xex_header;
  uint32_t module_record;
  uint32_t export_table;
  // Set (release) by LoadModule once the function table is filled; the table
  // is read only after this reads true.
  std::atomic<bool> loaded;

  // Guest address of the module's function table: right behind its image,
  // one 8-byte host pointer per 4-byte step of the code range.
  uint32_t FunctionTable() const { return image_base + image_size; }
};

// This build's modules, in s_code order (the main module first), defined by
// the build's tables.
extern GuestModule* const g_guest_modules;
extern const size_t g_guest_module_count;
inline std::span<GuestModule> GuestModules() { return {g_guest_modules, g_guest_module_count}; }
inline GuestModule& MainGuestModule() { return GuestModules()[0]; }
// The record of that name (exact match), or null.
GuestModule* FindGuestModuleRecord(const char* name);
