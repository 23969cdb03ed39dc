#include "runtime/binding/shader_archive.h"

#include <cstring>

bool CheckShaderArchive(const uint8_t* bytes, size_t size, ShaderArchive* views) {
  if (size < sizeof(ShaderCacheHeader)) return false;
  ShaderCacheHeader h;
  std::memcpy(&h, bytes, sizeof(h));
  if (std::memcmp(h.magic, "GVSHADE1", 8) != 0) return false;
  if (h.entry_count > kShaderArchiveMaxEntries) return false;
  if (h.unpacked_size > kShaderArchiveMaxUnpacked) return false;
  // 32 + 32 * count + packed == size, compared without letting the sum wrap:
  // count is bounded above, and packed is checked against what is left.
  const uint64_t table_end = sizeof(ShaderCacheHeader) + h.entry_count * sizeof(ShaderCacheEntry);
  if (table_end > size || h.packed_size != size - table_end) return false;
  ShaderArchive v;
  v.entries = reinterpret_cast<const ShaderCacheEntry*>(bytes + sizeof(ShaderCacheHeader));
  v.entry_count = h.entry_count;
  v.packed = bytes + table_end;
  v.packed_size = h.packed_size;
  v.unpacked_size = h.unpacked_size;
  for (uint64_t i = 0; i < v.entry_count; ++i) {
    ShaderCacheEntry e;
    std::memcpy(&e, bytes + sizeof(ShaderCacheHeader) + i * sizeof(e), sizeof(e));
    if (uint64_t{e.offset} + e.size > v.unpacked_size) return false;
  }
  *views = v;
  return true;
}

namespace {
ShaderArchive g_views;
}

std::vector<uint8_t>& ShaderArchiveBytes() {
  static std::vector<uint8_t> bytes;  // released at exit
  return bytes;
}
const ShaderArchive& TheShaderArchive() { return g_views; }
void SetShaderArchive(const ShaderArchive& views) { g_views = views; }
