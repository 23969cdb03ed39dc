// Guest memory as the network imports touch it: every record, buffer and
// argument word is checked to lie in committed guest memory first.
#pragma once
#include <cstdint>
#include <string>

#include "runtime/binding/ppc_context.h"

// A non-zero guest address whose `size` bytes are committed.
bool GuestBlockOk(uint32_t address, uint64_t size);

// The checks of one call's guest records: the committed run found for one
// record serves the next records that lie inside it, so a buffer and its
// address records near it cost one query. Use one object per call only:
// memory may be decommitted between calls.
class GuestRecordCheck {
 public:
  bool Ok(uint32_t address, uint64_t size);

 private:
  uint64_t start_ = 0;
  uint64_t end_ = 0;
};

// The n-th argument word (n >= 9) of a network call, from the caller's stack
// at r1 + 0x54 + 8 * (n - 9); 0 when that word isn't readable.
uint32_t NetStackArg(const PPCContext& ctx, int n);

// The zero-ended guest text at address, at most max_length bytes, stopping
// early where committed memory ends; empty for address 0.
std::string ReadGuestText(uint32_t address, size_t max_length);
