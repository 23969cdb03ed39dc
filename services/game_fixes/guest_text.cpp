/*
 * Copies guest text byte by byte, asking again for the committed range only on leaving the run
 * checked last.
 */
#include "services/game_fixes/guest_text.h"

#include "runtime/memory/guest_memory.h"

namespace fixes {

std::string ReadGuestLogText(uint32_t address, uint32_t limit) {
  std::string text;
  uint64_t readable_end = 0;  // end of the committed run checked last
  // Counted in 64 bits, so text near 0xFFFFFFFF can't wrap to address 0.
  for (uint64_t a = address; text.size() < limit; ++a) {
    if (a >= readable_end) {
      readable_end = GuestCommittedEnd(a);
      if (readable_end <= a) break;
    }
    const uint8_t c = GuestToHost(0)[a];
    if (c == 0) break;
    text.push_back(c >= 0x20 && c <= 0x7E ? static_cast<char>(c) : '.');
  }
  return text;
}

}  // namespace fixes
