// Finding the game's menu scripts in guest memory: the physical memory the
// game loads them into is examined region by region with the host's query
// of its own memory, and only committed, readable regions are read.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

namespace mods {

constexpr uint64_t kScriptSearchStart = 0xA0000000, kScriptSearchEnd = 0xC0000000;
// Without aliased windows the game's 0xC0000000 and 0xE0000000 views of
// physical memory are memory of their own, so they are searched as well.
constexpr uint64_t kUnaliasedScriptSearchEnd = 0x100000000;

// Every occurrence of pattern that lies wholly inside one committed,
// readable region of [from, to), in ascending address order. A region that
// can't be queried ends the search.
std::vector<uint32_t> FindInGuestRegions(std::span<const uint8_t> pattern, uint64_t from, uint64_t to);
// The same over the physical windows where the game's scripts live.
std::vector<uint32_t> FindMenuScript(std::span<const uint8_t> pattern);

}  // namespace mods
