// Guest memory for tests of guest imports: reserves the guest address space
// once per test program and hands out committed scratch blocks, with helpers
// to call an import the way game code does.
#pragma once
#include <cstdint>
#include <string>

#include "runtime/binding/ppc_context.h"

namespace testkit {

// A committed, zeroed block of guest memory (16-byte aligned) that stays
// valid for the life of the test program.
uint32_t GuestScratch(uint32_t size);
// Writes bytes (and a terminating 0) into a new scratch block.
uint32_t GuestCString(const std::string& text);
// Writes big-endian UTF-16 units of an ASCII/Latin-1 text and a 0 unit.
uint32_t GuestWideString(const std::u16string& text);
std::string ReadGuestCString(uint32_t address);

// A context as a guest caller would pass it: a 64 KB stack at r1.
PPCContext MakeGuestContext();
// Calls a registered import by name.
void CallImport(const char* name, PPCContext& ctx);

}  // namespace testkit
