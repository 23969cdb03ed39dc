#include "gpu/draw/vertex_upload.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstring>

#include "gpu/draw/skip_draw.h"
#include "gpu/gpu_endian.h"

namespace {

constexpr uint32_t kFarIndex = 1048576;  // an index this far past the buffer is refused

// The swap of a mode on four words at once (SSE2): mode 1 exchanges the
// bytes of each 16-bit half, mode 3 the halves, mode 2 both.
template <uint32_t Mode>
__m128i Swap4(__m128i v) {
  if constexpr (Mode == 1 || Mode == 2) v = _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
  if constexpr (Mode == 2 || Mode == 3) {
    v = _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, 0xB1), 0xB1);
  }
  return v;
}

template <uint32_t Mode>
void ConvertWords(const uint8_t* from, uint32_t n, uint32_t* to) {
  uint32_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 4 * size_t{i}));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 4 * size_t{i} + 16));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), Swap4<Mode>(a));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i + 4), Swap4<Mode>(b));
  }
  for (; i + 4 <= n; i += 4) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 4 * size_t{i}));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), Swap4<Mode>(v));
  }
  for (; i < n; ++i) {
    uint32_t w;
    std::memcpy(&w, from + 4 * size_t{i}, 4);
    to[i] = GpuEndianSwap(w, Mode);
  }
}

}  // namespace

void ConvertVertexWords(const uint8_t* from, uint32_t n, uint32_t endian, uint32_t* to) {
  switch (endian & 3) {
    case 0: std::memcpy(to, from, 4 * size_t{n}); break;
    case 1: ConvertWords<1>(from, n, to); break;
    case 2: ConvertWords<2>(from, n, to); break;
    default: ConvertWords<3>(from, n, to); break;
  }
}

VertexUploadPlan PlanVertexUpload(uint32_t w0, uint32_t w1, uint32_t stride, bool replicate, uint32_t largest,
                                  const PhysicalMemory& memory) {
  VertexUploadPlan plan;
  plan.physical = w0 & 0x1FFFFFFC;
  plan.dwords = (w1 >> 2) & 0xFFFFFF;
  plan.bytes = 4 * plan.dwords;
  if (plan.dwords == 0 || plan.dwords > kMaxVertexDwords || !memory.Map(plan.physical, plan.bytes)) {
    plan.skip = kSkipVertexBuffer;
    return plan;
  }
  plan.upload_size = plan.bytes;
  if (largest >= kVertexChunk && stride != 0 && !replicate) {
    const uint32_t vertices = plan.bytes / stride;
    if (largest >= vertices && largest >= kFarIndex) {
      plan.skip = kSkipVertexIndexRange;
      return plan;
    }
    plan.chunks = largest < vertices ? 1 : (largest >> 14) + 1;
    plan.upload_size = (plan.chunks - 1) * kVertexChunk * stride + plan.bytes;
  } else if (replicate && stride != 0) {
    plan.copies = 4;
    plan.upload_size = 4 * plan.bytes;
  }
  return plan;
}

void WriteVertexUpload(const VertexUploadPlan& plan, uint32_t endian, uint32_t stride,
                       const PhysicalMemory& memory, std::vector<uint32_t>* scratch, uint8_t* upload) {
  const uint8_t* from = memory.Map(plan.physical, plan.bytes);
  if (!from || plan.skip != 0) return;
  if (plan.chunks == 1 && plan.copies == 1) {
    ConvertVertexWords(from, plan.dwords, endian, reinterpret_cast<uint32_t*>(upload));
    return;
  }
  scratch->resize(plan.dwords);
  ConvertVertexWords(from, plan.dwords, endian, scratch->data());
  const uint8_t* words = reinterpret_cast<const uint8_t*>(scratch->data());
  if (plan.copies == 4) {
    uint8_t* to = upload;
    for (uint64_t v = 0; (v + 1) * stride <= plan.bytes; ++v) {
      for (int c = 0; c < 4; ++c, to += stride) std::memcpy(to, words + v * stride, stride);
    }
    return;
  }
  // Each chunk repeats the buffer's start so index i reads vertex i mod 16384.
  const size_t chunk_bytes = size_t{kVertexChunk} * stride;
  const size_t head = std::min<size_t>(chunk_bytes, plan.bytes);
  for (uint32_t j = 0; j + 1 < plan.chunks; ++j) std::memcpy(upload + j * chunk_bytes, words, head);
  std::memcpy(upload + (plan.chunks - 1) * chunk_bytes, words, plan.bytes);
}
