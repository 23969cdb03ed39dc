/*
 * Turns guest strings and tag words into host text for log lines, reading a string page by page so
 * that an uncommitted page cuts it short without a fault.
 */
#include "mods/hooks/guest_log_text.h"

#include "mods/hooks/guest_peek.h"
#include "runtime/memory/guest_memory.h"

namespace mods {

std::string GuestLogText(uint32_t address) {
  if (address < 0x10000) return "(null)";
  std::string text;
  uint32_t at = address;
  while (text.size() < kGuestLogTextMax && at != 0) {
    // Whole committed stretches up to the next page end are read at once.
    const uint32_t page_end = (at | 0xFFFu) + 1u;
    // On the last page page_end wraps to 0; the unsigned difference is still right, and at then
    // becomes 0, which ends the loop.
    uint32_t run = page_end - at;
    if (run > kGuestLogTextMax - text.size()) run = kGuestLogTextMax - static_cast<uint32_t>(text.size());
    if (GuestBase() == nullptr || !GuestRangeCommitted(at, run)) break;
    const char* p = reinterpret_cast<const char*>(GuestToHost(at));
    for (uint32_t i = 0; i < run; ++i) {
      if (p[i] == 0) return text;
      text.push_back(p[i]);
    }
    at += run;
  }
  return text;
}

std::string TagText(uint32_t tag) {
  // Bytes outside the printable range keep the dot they start with.
  std::string text(4, '.');
  for (int i = 0; i < 4; ++i) {
    const uint32_t c = (tag >> (8 * i)) & 0xFFu;
    if (c >= 32 && c <= 126) text[i] = static_cast<char>(c);
  }
  return text;
}

}  // namespace mods
