// What the host's binding code needs of one game's lists, made per game from
// hosts/<game>/binding_list.inc (runtime/binding/game_binding_tables.h). Each host
// program links exactly one.
#pragma once
#include <cstddef>
#include <cstdint>

#include "runtime/image/guest_module.h"
#include "runtime/binding/ppc_context.h"

struct GameBindingImport {
  const char* name;     // log name of the reserved slot for a reserved row
  bool reserved;
  PPCFunc* counted_stub;  // ReportUnimplementedImport under that name
};

struct GameBindingHook {
  uint32_t guest;
  int body;                 // s_code index of the game's own body, -1 for none
  PPCFunc* call_original;   // CallOriginal<body>, or the counting placeholder
};

struct GameBinding {
  uint64_t binding_constant;
  const char* game;  // "vosk12" or "dravik12"
  const GameBindingImport* imports;
  size_t import_count;  // host table slots 9 .. 8 + import_count
  const GameBindingHook* hooks;
  size_t hook_count;    // the slots after the imports
  size_t s_code_size;   // module lists + game bodies
  size_t module_count;
};

const GameBinding& ThisGameBinding();
