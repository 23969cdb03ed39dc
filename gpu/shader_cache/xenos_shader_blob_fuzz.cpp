// The shader blob reader on any bytes: the input is the whole blob (its size
// fields are patched to agree with the input's length, so the reader follows
// every other field). A read past the input is found by AddressSanitizer.
#include <cstring>
#include <vector>

#include "gpu/shader_cache/xenos_shader_blob.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kXenosBlobMinSize || size > kXenosBlobMaxSize) return 0;
  std::vector<uint8_t> blob(data, data + size);
  // Header size from the input (at most the length), data size the rest.
  uint32_t header = uint32_t{blob[4]} << 24 | uint32_t{blob[5]} << 16 | uint32_t{blob[6]} << 8 | blob[7];
  header %= static_cast<uint32_t>(size) + 1;
  const uint32_t rest = static_cast<uint32_t>(size) - header;
  for (int i = 0; i < 4; ++i) {
    blob[4 + i] = static_cast<uint8_t>(header >> (8 * (3 - i)));
    blob[8 + i] = static_cast<uint8_t>(rest >> (8 * (3 - i)));
  }
  XenosShaderBlob out;
  if (ReadXenosShaderBlob(blob.data(), blob.size(), &out)) {
    if (out.vertex_fetches.size() > kXenosBlobMaxFetches) __builtin_trap();
    if (out.microcode.size() * 4 > size) __builtin_trap();
  }
  return 0;
}
