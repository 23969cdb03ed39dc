// The game's shaders as the renderer knows them (filled by the shader
// creation hooks) and the active vertex and pixel shaders that microcode
// loads select. The maps are shared with guest threads under one lock; the
// active state belongs to the "gpu" thread.
#pragma once
#include <windows.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

struct ShaderDesc {
  uint64_t key = 0;               // microcode key of the shader as created
  bool pixel = false;
  std::vector<uint32_t> words;    // the microcode as created, host order
  // Instruction indices of its vertex fetches: words 3i..3i+2, which the
  // game's graphics library patches with the bound vertex format.
  std::vector<uint32_t> vertex_fetches;
};

struct ShaderRegistry {
  SRWLOCK lock = SRWLOCK_INIT;  // guards both maps
  std::unordered_map<uint64_t, std::shared_ptr<ShaderDesc>> by_key;
  std::unordered_multimap<uint32_t, std::shared_ptr<ShaderDesc>> vertex_by_length;
};
ShaderRegistry& Shaders();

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
