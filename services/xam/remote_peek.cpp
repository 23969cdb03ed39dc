/*
 * Turns a range of guest words into log lines of up to eight words. PeekLines asks
 * HostBytesReadable about the host pages under a word before loading it, so an unreadable word
 * becomes dashes.
 */
#include "services/xam/remote_peek.h"

#include <windows.h>

#include <cstdio>

#include "runtime/guest_bytes.h"

namespace {

constexpr uint32_t kWordsPerLine = 8;

bool PageReadable(uintptr_t address) {
  MEMORY_BASIC_INFORMATION info{};
  if (VirtualQuery(reinterpret_cast<const void*>(address), &info, sizeof info) == 0) return false;
  if (info.State != MEM_COMMIT) return false;
  // Reading a guard page would raise an exception and clear its guard, so it counts as unreadable.
  if (info.Protect & (PAGE_NOACCESS | PAGE_GUARD)) return false;
  return info.Protect != 0;
}

}  // namespace

bool HostBytesReadable(const void* p, size_t size) {
  if (size == 0) return true;
  const uintptr_t first = reinterpret_cast<uintptr_t>(p);
  // The last byte is inclusive: 4 bytes at 0x10FFE end at 0x11001 and touch two pages, while 4 at
  // 0x10FFC touch one.
  const uintptr_t last = first + size - 1;
  // Host pages are 4 KB; check each page the range touches.
  for (uintptr_t page = first & ~uintptr_t{0xFFF}; page <= last; page += 0x1000) {
    if (!PageReadable(page)) return false;
    // On the topmost page the next address wraps to 0, which would keep the loop going.
    if (page + 0x1000 < page) break;
  }
  return true;
}

std::vector<std::string> PeekLines(const uint8_t* base, uint32_t address, uint32_t count) {
  std::vector<std::string> lines;
  for (uint32_t k = 0; k < count; k += kWordsPerLine) {
    const uint32_t line_address = address + 4u * k;
    std::string hex;
    std::string text;
    for (uint32_t j = k; j < count && j < k + kWordsPerLine; ++j) {
      const uint32_t word_address = address + 4u * j;  // modulo 2^32
      const uint8_t* p = base + word_address;
      if (!HostBytesReadable(p, 4)) {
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
    snprintf(head, sizeof head, "%08X:", line_address);
    lines.push_back(std::string(head) + hex + "  " + text);
  }
  return lines;
}
