// The block functions behind sha256::Hash: each runs the compression
// function over `count` whole 64-byte blocks, updating `state` (a..h).
#pragma once
#include <cstddef>
#include <cstdint>

namespace sha256 {

extern const uint32_t kRoundConstants[64];

void PortableBlocks(uint32_t state[8], const uint8_t* blocks, size_t count);
// Only where ShaExtensionsPresent() answers true.
void ShaExtensionBlocks(uint32_t state[8], const uint8_t* blocks, size_t count);
// The processor has the SHA extensions and the SSSE3 and SSE4.1 instructions they are used with.
bool ShaExtensionsPresent();

}  // namespace sha256
