// One vertex fetch of a vertex shader as the game's shader blob names it.
#pragma once
#include <cstdint>

struct VertexFetch {
  uint32_t usage = 0;        // vertex declaration usage, 0-13
  uint32_t usage_index = 0;
  uint32_t instruction = 0;  // position of the fetch in the microcode, in three-word instructions
};
