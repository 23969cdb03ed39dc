// The content hash of a guest texture: every level's bytes, packed levels once.
#pragma once
#include <cstdint>

#include "gpu/physical_memory.h"
#include "gpu/shaders/texture_layout.h"

// Bytes a level occupies in guest memory, all faces, layers or slices.
uint64_t TextureLevelSpan(const TextureLayout& layout, const TextureLevel& level);

// One streaming XXH3-64 (seed 0) over the levels in order, skipping a level
// at the previous level's address (the packed tail) or one that does not map.
uint64_t HashTextureData(const PhysicalMemory& memory, const TextureLayout& layout);
