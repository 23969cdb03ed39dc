// Guest memory as the network imports touch it: every record, buffer and
// argument word is checked to lie in committed guest memory first.
#pragma once
#include <cstdint>
#include <string>

#include "runtime/binding/ppc_context.h"

// A non-zero guest address whose `size` bytes are committed.
bool GuestBlockOk(uint32_t address, uint64_t size);

// The n-th argument word (n >= 9) of a network call, from the caller's stack
// at r1 + 0x54 + 8 * (n - 9); 0 when that word isn't readable.
uint32_t NetStackArg(const PPCContext& ctx, int n);

// The zero-ended guest text at address, at most max_length bytes, stopping
// early where committed memory ends; empty for address 0.
std::string ReadGuestText(uint32_t address, size_t max_length);
