/*
 * Guards the network code's reads of guest memory. The stack-argument and text readers go through
 * the one-block check, while a record check first tries the run it remembers and queries memory
 * only on a miss.
 */
#include "net/guest_net_memory.h"

#include "runtime/memory/guest_bytes.h"
#include "runtime/memory/guest_memory.h"

bool GuestBlockOk(uint32_t address, uint64_t size) {
  return address != 0 && GuestBase() != nullptr && GuestRangeCommitted(address, size == 0 ? 1 : size);
}

bool GuestRecordCheck::Ok(uint32_t address, uint64_t size) {
  if (address == 0 || GuestBase() == nullptr) return false;
  if (size == 0) size = 1;
  const uint64_t last = uint64_t{address} + size;
  if (address >= start_ && last <= end_) return true;
  const uint64_t end = GuestCommittedEnd(address);
  if (end == 0) return false;
  // Memory is committed by whole pages, so the run counts from its page's start: after a check at
  // 0x20010234, a record at 0x20010000 inside the run needs no query.
  start_ = address & ~0xFFFull;
  end_ = end;
  return last <= end || GuestRangeCommitted(address, size);
}

uint32_t NetStackArg(const PPCContext& ctx, int n) {
  const uint64_t address = static_cast<uint32_t>(ctx.r1) + 0x54ull + 8ull * static_cast<uint64_t>(n - 9);
  if (address > 0xFFFFFFFFull || !GuestBlockOk(static_cast<uint32_t>(address), 4)) return 0;
  return LoadBE32(GuestToHost(static_cast<uint32_t>(address)));
}

std::string ReadGuestText(uint32_t address, size_t max_length) {
  std::string text;
  // The 64-bit counter lets text at the top of guest memory end at 4 GiB; 32 bits would wrap to 0.
  for (uint64_t a = address; a != 0 && text.size() < max_length && a <= 0xFFFFFFFFull; ++a) {
    // One check per page: the rest of a committed page is readable.
    if ((a == address || (a & 0xFFF) == 0) && !GuestBlockOk(static_cast<uint32_t>(a), 1)) break;
    const char c = static_cast<char>(*GuestToHost(static_cast<uint32_t>(a)));
    if (c == '\0') break;
    text.push_back(c);
  }
  return text;
}
