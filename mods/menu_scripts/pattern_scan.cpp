/*
 * Jumps between occurrences of the pattern's first byte with memchr and compares the rest there;
 * an empty pattern or one longer than the data adds nothing.
 */
#include "mods/menu_scripts/pattern_scan.h"

#include <cstring>

namespace mods {

void ScanForPattern(std::span<const uint8_t> data, std::span<const uint8_t> pattern, uint64_t first,
                    std::vector<uint32_t>& out) {
  const size_t n = pattern.size();
  if (n == 0 || data.size() < n) return;
  const uint8_t* const start = data.data();
  const uint8_t* p = start;
  // The last place a whole pattern still fits.
  const uint8_t* const last = start + (data.size() - n);
  const uint8_t lead = pattern[0];
  while (p <= last) {
    // The count takes in last itself, so the compare below stays inside data.
    p = static_cast<const uint8_t*>(std::memchr(p, lead, static_cast<size_t>(last - p) + 1));
    if (p == nullptr) return;
    if (std::memcmp(p + 1, pattern.data() + 1, n - 1) == 0) out.push_back(static_cast<uint32_t>(first + (p - start)));
    ++p;
  }
}

}  // namespace mods
