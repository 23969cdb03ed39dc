// The game's compiled shader blob (big-endian, in guest memory) as the
// shader-creation hook reads it: magic 0x10 0x2A 0x11 and the type byte
// (bit 0: vertex), header size at +4, data size at +8 (the blob is their sum
// long), the constant-table block at +16 (its table 4 bytes in), the
// shader-info block at +24. Every offset the reader follows must lie inside
// the blob; a blob that points outside itself gives no record. Format code.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "gpu/shader_cache/vertex_fetch.h"

constexpr uint32_t kXenosBlobMinSize = 36;
constexpr uint32_t kXenosBlobMaxSize = 0x100000;
constexpr size_t kXenosBlobMaxFetches = 32;

// True for the magic bytes 0x10 0x2A 0x11 (needs 3 bytes).
bool HasXenosBlobMagic(const uint8_t* bytes);
// Header size + data size, summed in 64 bits (needs 12 bytes).
uint64_t XenosBlobSize(const uint8_t* bytes);

struct XenosShaderBlob {
  bool pixel = false;
  std::vector<uint32_t> microcode;           // host order
  std::vector<VertexFetch> vertex_fetches;   // vertex shaders, at most 32
  uint32_t texture_mask = 0;                 // bit (0 pixel, 16 vertex) + sampler register
};

// Reads a blob of `size` bytes (its header and data sizes' sum). False when
// a field points outside the blob.
bool ReadXenosShaderBlob(const uint8_t* blob, size_t size, XenosShaderBlob* out);
