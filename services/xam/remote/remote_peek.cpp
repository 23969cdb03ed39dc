/*
 * Formats one line of guest words as an address, a hex column and a text column.
 */
#include "services/xam/remote/remote_peek.h"

#include <cstdio>

#include "runtime/memory/guest_bytes.h"
#include "runtime/crash/host_readable.h"

std::string PeekLine(const uint8_t* base, uint32_t address, uint32_t words) {
  std::string hex;
  std::string text;
  for (uint32_t j = 0; j < words && j < kPeekWordsPerLine; ++j) {
    // Unsigned wrap keeps the offset inside the guest's 32 bits: from 0xFFFFFFFC, the second word
    // is at 0.
    const uint32_t word_address = address + 4u * j;  // modulo 2^32
    const uint8_t* p = base + word_address;
    if (!HostRangeReadable(p, 4)) {
      hex += " --------";
      continue;
    }
    char cell[16];
    snprintf(cell, sizeof cell, " %08X", LoadBE32(p));
    hex += cell;
    for (int b = 0; b < 4; ++b) {
      const uint8_t c = p[b];
      text += (c >= 32 && c <= 126) ? static_cast<char>(c) : '.';
    }
  }
  char head[16];
  snprintf(head, sizeof head, "%08X:", address);
  return head + hex + "  " + text;
}
