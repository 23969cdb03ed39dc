// The game's shaders as the renderer knows them, made by the shader-creation
// hooks on guest threads and shared through std::shared_ptr, and the
// registry that finds them by microcode key: ShaderMap (several keys may
// lead to one record) and VertexShadersByLength, both under ShaderMapMutex.
// Records and both maps only grow.
#pragma once
#include <windows.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "gpu/gfx/pipeline.h"
#include "gpu/shader_cache/vertex_fetch.h"
#include "runtime/binding/shader_archive.h"

struct ShaderDesc {
  uint64_t key = 0;  // XXH3-64 of the whole blob: the shaders.bin key
  bool pixel = false;
  std::vector<VertexFetch> vertex_fetches;  // vertex shaders; at most 32
  // Bit s: pixel-shader sampler s is used; bit 16 + s: vertex-shader sampler s.
  uint32_t texture_mask = 0;
  const ShaderCacheEntry* cache_entry = nullptr;  // the translation, or none
  std::vector<uint32_t> microcode;  // vertex shaders: the words as created, host order
  std::unique_ptr<gfx::Shader> shader;  // made from the translation on first use
  bool shader_tried = false;            // so a failure is not retried
};

struct ShaderRegistry {
  SRWLOCK lock = SRWLOCK_INIT;  // ShaderMapMutex: guards both maps
  std::unordered_map<uint64_t, std::shared_ptr<ShaderDesc>> by_key;                    // ShaderMap
  std::unordered_multimap<uint32_t, std::shared_ptr<ShaderDesc>> vertex_by_length;     // VertexShadersByLength
};
ShaderRegistry& Shaders();
// Tests: empties both maps.
void ResetShaderRegistryForTests();
