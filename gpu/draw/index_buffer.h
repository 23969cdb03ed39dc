// The index buffer of an indexed draw: its indices fetched, expanded and
// copied into the frame's upload buffer as 32-bit host-order indices, once
// per frame for each distinct index list.
#pragma once
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "gpu/command/draw_packet.h"
#include "gpu/frame_upload.h"
#include "gpu/physical_memory.h"

struct IndexInfo {
  uint64_t offset = 0;  // in the upload buffer
  uint32_t count = 0;   // indices after expansion; 0 draws nothing
  uint32_t largest = 0;
};

// Emptied with the frame (the upload offsets are the frame's).
using IndexBufferCache = std::unordered_map<uint64_t, IndexInfo>;

// The key of a packet's index list: the hash of the index words (0 for
// auto-generated indices) as the seed of the packet's index fields. False
// when indices in memory don't map as a whole.
bool IndexListKey(const DrawPacket& packet, bool expand, const PhysicalMemory& memory, uint64_t* key);

// False when the indices can't be read (unmapped, or a source other than
// memory or auto-generated) or, with *upload_full set, when the upload
// buffer has no room.
bool PrepareIndexBuffer(const DrawPacket& packet, bool expand, const PhysicalMemory& memory, UploadArena& arena,
                        IndexBufferCache& cache, std::vector<uint32_t>* scratch, IndexInfo* info,
                        bool* upload_full);
