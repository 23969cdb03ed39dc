// The upload of one vertex buffer of a draw: how much of the upload buffer
// it takes (index chunks of 16384 vertices for draws that index past the
// buffer, four copies of each vertex for replicated fetches) and the
// conversion of its guest words into host order.
#pragma once
#include <cstdint>
#include <vector>

#include "gpu/physical_memory.h"

constexpr uint32_t kVertexChunk = 16384;        // vertices an index chunk repeats
constexpr uint32_t kMaxVertexDwords = 0x400000;  // larger buffers are refused

struct VertexUploadPlan {
  uint64_t skip = 0;  // 0, or the reason the draw is skipped (6 or 12)
  uint32_t physical = 0;  // fetch word 0 AND 0x1FFFFFFC
  uint32_t dwords = 0;    // fetch word 1 bits 2-25
  uint32_t bytes = 0;
  uint32_t chunks = 1, copies = 1;
  uint32_t upload_size = 0;
};

// From the two words of the vertex fetch constant, the slot's stride in
// bytes, whether its fetches are replicated and the draw's largest index.
// The whole buffer must map; a buffer of 0 or more than kMaxVertexDwords
// dwords, or one that doesn't map, is skipped as 6; a largest index of
// 1,048,576 or more past the buffer's end as 12.
VertexUploadPlan PlanVertexUpload(uint32_t w0, uint32_t w1, uint32_t stride, bool replicate, uint32_t largest_index,
                                  const PhysicalMemory& memory);

// Converts the buffer's words with the fetch constant's endian mode and
// writes them as the plan lays them out into `upload` (plan.upload_size
// bytes); `scratch` holds the converted words between draws.
void WriteVertexUpload(const VertexUploadPlan& plan, uint32_t endian, uint32_t stride,
                       const PhysicalMemory& memory, std::vector<uint32_t>* scratch, uint8_t* upload);

// n words from `from` through the endian mode into `to` (host order).
void ConvertVertexWords(const uint8_t* from, uint32_t n, uint32_t endian, uint32_t* to);
