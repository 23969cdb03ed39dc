// shaders.bin as LoadGameCode and the renderer take it: the whole file is
// checked, then its zstd frame is unpacked, and every entry's code must lie
// inside the unpacked bytes. Input = the file.
#include <cstring>
#include <vector>

#include "runtime/binding/shader_archive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ShaderArchive views;
  if (!CheckShaderArchive(data, size, &views)) return 0;
  std::vector<uint8_t> unpacked;
  if (!UnpackShaderArchive(views, unpacked)) {
    if (!unpacked.empty()) __builtin_trap();  // a refused archive keeps nothing
    return 0;
  }
  if (unpacked.size() != views.unpacked_size) __builtin_trap();
  uint64_t sum = 0;
  for (uint64_t i = 0; i < views.entry_count; ++i) {
    ShaderCacheEntry e;
    std::memcpy(&e, &views.entries[i], sizeof e);
    if (uint64_t{e.offset} + e.size > unpacked.size()) __builtin_trap();
    for (uint32_t b = 0; b < e.size; ++b) sum += unpacked[e.offset + b];  // every byte readable
  }
  return static_cast<int>(sum & 0);
}
