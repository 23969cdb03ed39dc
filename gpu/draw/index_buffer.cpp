/*
 * Prepares the 32-bit index list of a draw in the upload buffer and remembers where it went. The
 * key is computed from the index words on every call, so a hit skips fetching, expansion and
 * copying but still reads guest memory.
 */
#include "gpu/draw/index_buffer.h"

#include <cstring>

#include "gpu/draw/index_fetch.h"
#include "gpu/xxh3.h"

bool IndexListKey(const DrawPacket& p, bool expand, const PhysicalMemory& memory, uint64_t* key) {
  uint64_t content = 0;
  if (p.source_select == 0) {
    const IndexRange range = IndexWords(p);
    const uint8_t* data = memory.Map(range.first, range.bytes);
    if (!data) return false;
    content = XXH3_64bits(data, range.bytes);
  }
  // The address stays out of the key, so equal words elsewhere share an entry; its low bits stay
  // in because bit 1 picks the first 16-bit index.
  const uint32_t fields[6] = {p.source_select, p.index_count,      p.index_32bit ? 1u : 0u,
                              p.index_endian,  p.index_base & 3u, expand ? p.primitive_type : 0u};
  *key = XXH3_64bits_withSeed(fields, sizeof fields, content);
  return true;
}

bool PrepareIndexBuffer(const DrawPacket& p, bool expand, const PhysicalMemory& memory, UploadArena& arena,
                        IndexBufferCache& cache, std::vector<uint32_t>* scratch, IndexInfo* info,
                        bool* upload_full) {
  *upload_full = false;
  uint64_t key = 0;
  if (!IndexListKey(p, expand, memory, &key)) return false;
  const auto found = cache.find(key);
  if (found != cache.end()) {
    *info = found->second;
    return true;
  }
  if (!FetchIndices(p, memory, scratch)) return false;
  IndexInfo made;
  // Taken before expansion, so indices of a dropped partial quad count too.
  made.largest = LargestIndex(*scratch);
  if (expand) ExpandIndices(p.primitive_type, scratch);
  made.count = static_cast<uint32_t>(scratch->size());
  // An empty list takes no upload space but is cached and succeeds.
  if (made.count != 0) {
    const UploadAllocation at = AllocUpload(arena, 4 * uint64_t{made.count}, 16);
    // Nothing is cached here, so a later call tries again.
    if (!at.address) {
      *upload_full = true;
      return false;
    }
    std::memcpy(at.address, scratch->data(), 4 * size_t{made.count});
    made.offset = at.offset;
  }
  cache.emplace(key, made);
  *info = made;
  return true;
}
