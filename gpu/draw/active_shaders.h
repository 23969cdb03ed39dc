// The active vertex and pixel shaders that microcode loads select among the
// registered shaders (gpu/shader_cache). The active state belongs to the
// "gpu" thread.
#pragma once
#include <windows.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "gpu/shader_cache/shader_desc.h"

struct ActiveShaderState {
  uint64_t key[2] = {0, 0};  // 0 vertex, 1 pixel
  std::shared_ptr<ShaderDesc> vertex;
  std::shared_ptr<ShaderDesc> pixel;
  std::vector<uint32_t> vertex_microcode;         // the last vertex microcode loaded
  std::vector<uint32_t> unmatched_pixel_microcode;  // the last pixel microcode without a shader
};
ActiveShaderState& ActiveShaders();

// XXH3-64 of the words' bytes.
uint64_t MicrocodeKey(const uint32_t* words, uint32_t count);

// A microcode load: stage 0 vertex, any other pixel; words in host order.
void SelectShader(uint32_t stage, const uint32_t* words, uint32_t count);

// Tests: empties the maps and the active state.
void ResetShadersForTests();
