// The vertex buffers of one game draw: each slot of its vertex input
// uploaded (or found in the frame's VertexBufferCache) and described for the
// command list, and the per-frame caches of draws.
#pragma once
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "gpu/draw/draw_constants.h"
#include "gpu/draw/index_buffer.h"
#include "gpu/frame_upload.h"
#include "gpu/physical_memory.h"
#include "gpu/pipelines/vertex_input.h"

constexpr uint32_t kCachedVertexDwords = 64;  // smaller buffers are uploaded for every draw

// Content key -> upload offset; the offsets are the frame's.
using VertexBufferCache = std::unordered_map<uint64_t, uint64_t>;

// What draws keep for the frame: emptied when FrameNumber moves on.
struct DrawFrameCaches {
  uint32_t frame = 0;
  bool made = false;
  VertexBufferCache vertex_buffers;
  IndexBufferCache indices;
  std::vector<uint32_t> vertex_scratch, index_scratch;
  ConstantUploadRecord constants[2];
  bool index_full_logged = false;
};
DrawFrameCaches& FrameDrawCaches(uint32_t frame_number);
// Empties them whatever the frame (a renderer made again).
void ForgetFrameDrawCaches();

struct VertexBufferView {
  uint64_t offset = 0;
  uint32_t size = 0;
};

constexpr uint64_t kVertexUploadFull = ~uint64_t{0};

// 0 when every slot has its view, a skip reason (6, 12), or kVertexUploadFull
// when the upload buffer had no room (the draw ends without a reason).
// fetch_words: the register words of vertex fetch constant k at 2k, 2k + 1.
uint64_t UploadVertexBuffers(const VertexInput& input, uint32_t largest_index, const uint32_t* fetch_words,
                             const PhysicalMemory& memory, UploadArena& arena, DrawFrameCaches& caches,
                             std::vector<VertexBufferView>* views, uint64_t* vertex_bytes);
