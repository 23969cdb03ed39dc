// Network imports that only answer in online mode. Offline each one is an
// unimplemented import under its own name (counted, logged, r3 = 0).
//
//   ONLINE_IMPORT(NetDll_XNetConnect) { ctx.r3 = 0; }
//
// Arguments of the network library start at r4: r3 names the calling layer
// and is ignored.
#pragma once
#include "net/online_settings.h"
#include "runtime/binding/guest_import.h"
#include "runtime/binding/unimplemented_imports.h"

#define ONLINE_IMPORT(name)                                                           \
  static void Online_##name(PPCContext& ctx, uint8_t* base);                          \
  GUEST_IMPORT(name) {                                                                \
    if (!IsOnline()) {                                                                \
      ReportUnimplementedImport(ctx, #name);                                          \
      return;                                                                         \
    }                                                                                 \
    Online_##name(ctx, base);                                                         \
  }                                                                                   \
  static void Online_##name([[maybe_unused]] PPCContext& ctx, [[maybe_unused]] uint8_t* base)
