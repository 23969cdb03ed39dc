// Tests: calling a registered guest import with a fresh register file.
#pragma once
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

#include "runtime/binding/guest_import.h"
#include "runtime/memory/guest_memory.h"

// Calls the import with r3, r4, ... set from args (lr := 0x82001234) and
// returns the register file afterwards.
inline std::unique_ptr<PPCContext> CallImport(const char* name,
                                              std::initializer_list<uint64_t> args) {
  auto ctx = std::make_unique<PPCContext>();
  uint64_t* regs[] = {&ctx->r3, &ctx->r4, &ctx->r5, &ctx->r6, &ctx->r7, &ctx->r8, &ctx->r9,
                      &ctx->r10};
  size_t i = 0;
  for (uint64_t a : args) *regs[i++] = a;
  ctx->lr = 0x82001234;
  PPCFunc* fn = FindGuestImport(name);
  EXPECT_NE(fn, nullptr) << name << " is not registered";
  if (fn) fn(*ctx, GuestBase());
  return ctx;
}
