// The host input layout of a vertex shader as a pipeline is built for it:
// input elements, vertex-buffer slots and the key that enters the pipeline
// key. Built per vertex microcode by the vertex-data code of draws.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct VertexInputElement {
  std::string semantic;
  uint32_t semantic_index = 0;
  uint32_t host_format = 0;  // DXGI format number
  uint32_t slot = 0;
  uint32_t offset = 0;  // bytes
};

struct VertexInputSlot {
  uint32_t slot = 0;
  uint32_t stride = 0;  // bytes
};

struct VertexInput {
  std::vector<VertexInputElement> elements;
  std::vector<VertexInputSlot> slots;
  std::vector<uint32_t> fetch_slots;  // the vertex fetch constant of each slot
  std::vector<uint32_t> strides;
  bool replicate = false;
  uint64_t layout_hash = 0;  // its key in the pipeline key
  uint32_t element_words[32] = {};
};
