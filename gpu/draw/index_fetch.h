// The index list of a draw in host order: read from guest memory (16- or
// 32-bit indices in any endian mode) or counted up for auto-generated
// indices, then triangle fans and quad lists expanded into triangle lists.
#pragma once
#include <cstdint>
#include <vector>

#include "gpu/command/draw_packet.h"
#include "gpu/physical_memory.h"

// Source select 2: 0 .. count - 1. Source select 0: the indices at the
// packet's index base; the whole range they occupy must map, else false.
// Source selects 1 and 3 (immediate and DMA indices): false.
bool FetchIndices(const DrawPacket& packet, const PhysicalMemory& memory, std::vector<uint32_t>* indices);

// The physical range of whole words holding a packet's indices in memory.
struct IndexRange {
  uint32_t first = 0;  // index base AND NOT 3
  uint32_t bytes = 0;  // 0 for no indices
};
IndexRange IndexWords(const DrawPacket& packet);

// Triangle fan (5) with n >= 3 indices: (i0, i(k-1), ik) for k = 2 .. n-1,
// fewer indices draw nothing. Quad list (13): (a, b, c, a, c, d) for each
// whole group of four; a partial group at the end is dropped.
void ExpandIndices(uint32_t primitive_type, std::vector<uint32_t>* indices);

// The unsigned maximum (0 for an empty list).
uint32_t LargestIndex(const std::vector<uint32_t>& indices);
