// The console runtime library's printf family, interpreted by our own code:
// a guest format string is walked conversion by conversion, each argument is
// fetched where the console's calling convention put it (registers r3..r10,
// then the caller's stack, or a guest va_list), and each conversion is
// formatted with a conversion text that this interpreter builds itself, so a
// guest format is never handed to the host's printf as it stands.
#pragma once
#include <cstdint>
#include <string>

#include "runtime/binding/ppc_context.h"

struct GuestVarArgs {
  PPCContext* context = nullptr;  // null: arguments come from a guest va_list
  uint32_t va_list_address = 0;   // next va_list slot when context is null
  uint32_t next_index = 0;        // next register-or-stack argument, r3 = 0

  uint64_t Fetch64();
  uint32_t Fetch32();
};

std::string FormatGuestString(uint32_t format_address, GuestVarArgs& args);
