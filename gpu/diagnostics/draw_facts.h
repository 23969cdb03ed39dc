// What the draw diagnostics learn of one recorded draw: its shaders, the
// packet, the uploads it made (offsets in the frame's upload buffer) and its
// surfaces. Filled by draw execution only while a diagnostic is on.
#pragma once
#include <cstdint>

struct DrawBufferFacts {
  uint64_t offset = 0;  // of the converted vertices in the upload buffer
  uint32_t size = 0;    // bytes
  uint32_t stride = 0;  // bytes
};

struct DrawTextureFacts {
  uint32_t fetch = 0, heap = 0, slot = 0, sampler = 0;
};

struct RecordedDrawFacts {
  uint64_t vertex_key = 0, pixel_key = 0;  // of the vertex and pixel ShaderDesc
  uint32_t primitive_type = 0, index_count = 0;
  uint64_t draw_stamp = 0;
  const uint8_t* upload = nullptr;  // the mapped upload buffer
  uint64_t upload_used = 0;
  uint64_t constant_offsets[4] = {};  // vertex, pixel, shared, alpha-test block
  const DrawBufferFacts* buffers = nullptr;
  uint32_t buffer_count = 0;
  const DrawTextureFacts* textures = nullptr;
  uint32_t texture_count = 0;
  uint32_t colour_width = 0, colour_height = 0, depth_width = 0, depth_height = 0;
};
