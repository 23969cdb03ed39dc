// Guest import implementations register themselves by their console export
// name. The host table is made from each game's list of implemented imports:
// a listed name with a registered implementation gets it, any other listed
// name gets a counted stub under its own name.
//
//   GUEST_IMPORT(KeSetEvent) {
//     ... ctx.r3 = ...;
//   }
//
// defines imports::KeSetEvent with the PPCFunc signature (ctx, base). Two
// implementations of one name fail to link.
#pragma once
#include "runtime/binding/ppc_context.h"

struct GuestImportRegistrar {
  GuestImportRegistrar(const char* name, PPCFunc* fn);
};

// The registered implementation of an import, or null.
PPCFunc* FindGuestImport(const char* name);

#define GUEST_IMPORT(name)                                                          \
  namespace imports {                                                               \
  void name(PPCContext& ctx, uint8_t* base);                                        \
  }                                                                                 \
  static const GuestImportRegistrar gv_import_registrar_##name(#name, &imports::name); \
  void imports::name([[maybe_unused]] PPCContext& ctx, [[maybe_unused]] uint8_t* base)
