// One draw as the command processor hands it to the renderer.
#pragma once
#include <cstdint>

struct DrawPacket {
  uint32_t primitive_type = 0;  // first draw word, bits 0-5
  uint32_t index_count = 0;     // bits 16-31
  uint32_t source_select = 0;   // bits 6-7: 0 indices in memory, 2 auto-generated
  uint32_t index_base = 0;      // physical address, with indices in memory
  uint32_t index_endian = 0;    // endian mode of the index data
  bool index_32bit = false;     // bit 11
};

// From the draw words: w, and the words after it (count of them from w on).
DrawPacket MakeDrawPacket(const uint32_t* words, uint32_t count);
