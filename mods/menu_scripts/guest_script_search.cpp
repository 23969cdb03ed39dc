/*
 * Walks a range of guest addresses by asking Windows about the host memory behind it, one region
 * at a time, and scans the readable ones for a byte pattern. FindMenuScript picks the range for
 * the current memory layout.
 */
#include "mods/menu_scripts/guest_script_search.h"

#include <windows.h>

#include <algorithm>

#include "mods/menu_scripts/pattern_scan.h"
#include "runtime/memory/guest_memory.h"

namespace mods {

namespace {

constexpr DWORD kReadable = PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READ |
                            PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;

// A guard page is committed too, but touching it raises an exception, so it is excluded.
bool Readable(const MEMORY_BASIC_INFORMATION& m) {
  return m.State == MEM_COMMIT && (m.Protect & (PAGE_GUARD | PAGE_NOACCESS)) == 0 && (m.Protect & kReadable) != 0;
}

}  // namespace

std::vector<uint32_t> FindInGuestRegions(std::span<const uint8_t> pattern, uint64_t from, uint64_t to) {
  std::vector<uint32_t> found;
  uint8_t* const base = GuestBase();
  if (base == nullptr) return found;
  to = std::min<uint64_t>(to, 0x100000000ull);
  for (uint64_t at = from; at < to;) {
    MEMORY_BASIC_INFORMATION m{};
    if (VirtualQuery(base + at, &m, sizeof(m)) != sizeof(m)) break;
    const uint64_t region = static_cast<uint64_t>(static_cast<uint8_t*>(m.BaseAddress) - base);
    const uint64_t end = std::min<uint64_t>(region + m.RegionSize, to);
    // Without progress past at the loop would never end.
    if (m.RegionSize == 0 || end <= at) break;
    if (Readable(m)) {
      // The scan starts at at, not at the region's base, which can lie below from.
      ScanForPattern(std::span<const uint8_t>(base + at, static_cast<size_t>(end - at)), pattern, at, found);
    }
    at = end;
  }
  return found;
}

std::vector<uint32_t> FindMenuScript(std::span<const uint8_t> pattern) {
  return FindInGuestRegions(pattern, kScriptSearchStart,
                            PhysicalWindowsAliased() ? kScriptSearchEnd : kUnaliasedScriptSearchEnd);
}

}  // namespace mods
