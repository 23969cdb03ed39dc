// Every occurrence of a byte pattern in a range of bytes, in ascending
// order; the scan goes on one byte after each match, so overlapping
// occurrences are all found.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace mods {

// Appends first + the offset of each occurrence in data to out.
void ScanForPattern(std::span<const uint8_t> data, std::span<const uint8_t> pattern, uint64_t first,
                    std::vector<uint32_t>& out);

}  // namespace mods
