/*
 * Uploads the vertex data of a draw into the frame's upload arena and lists one view per fetch
 * slot. Larger buffers are remembered by content key, so a later draw in the same frame reuses the
 * earlier offset. The caches are one process-wide object, and callers fetch it with the current
 * frame number first, because its offsets mean nothing in another frame.
 */
#include "gpu/draw/draw_vertex_buffers.h"

#include "gpu/draw/vertex_upload.h"
#include "gpu/shaders/region_fingerprint.h"
#include "gpu/xxh3.h"

namespace {

DrawFrameCaches* Caches() {
  static DrawFrameCaches* const caches = new DrawFrameCaches();
  return caches;
}

}  // namespace

void ForgetFrameDrawCaches() { *Caches() = DrawFrameCaches{}; }

DrawFrameCaches& FrameDrawCaches(uint32_t frame_number) {
  DrawFrameCaches* const caches = Caches();
  // The made flag covers the first call, when frame number 0 would equal the default and look
  // current. The scratch vectors are not cleared here.
  if (!caches->made || caches->frame != frame_number) {
    caches->vertex_buffers.clear();
    caches->indices.clear();
    caches->index_full_logged = false;
    caches->frame = frame_number;
    caches->made = true;
  }
  return *caches;
}

uint64_t UploadVertexBuffers(const VertexInput& input, uint32_t largest, const uint32_t* fetch_words,
                             const PhysicalMemory& memory, UploadArena& arena, DrawFrameCaches& caches,
                             std::vector<VertexBufferView>* views, uint64_t* vertex_bytes) {
  views->clear();
  for (size_t s = 0; s < input.fetch_slots.size(); ++s) {
    const uint32_t k = input.fetch_slots[s];  // below 96
    const uint32_t w0 = fetch_words[2 * k], w1 = fetch_words[2 * k + 1];
    const uint32_t stride = input.strides[s];
    const VertexUploadPlan plan = PlanVertexUpload(w0, w1, stride, input.replicate, largest, memory);
    // An early return leaves the views of the earlier slots in the list, so they are usable only
    // when the result is 0.
    if (plan.skip != 0) return plan.skip;
    const bool shaped = plan.chunks != 1 || plan.copies != 1;
    // The stride enters the key only when it shapes the bytes written; plain copies of the same
    // region share one upload whatever their stride.
    const uint32_t fields[5] = {w0, w1, plan.chunks, plan.copies, shaped ? stride : 0};
    // The region's fingerprint is the seed, so changed memory contents lead to a new key and a
    // fresh upload.
    const uint64_t key =
        XXH3_64bits_withSeed(fields, sizeof fields, FingerprintRegion(memory, plan.physical, plan.bytes));
    const bool cached = plan.dwords >= kCachedVertexDwords;
    if (cached) {
      const auto found = caches.vertex_buffers.find(key);
      if (found != caches.vertex_buffers.end()) {
        views->push_back({found->second, plan.upload_size});
        continue;
      }
    }
    const UploadAllocation at = AllocUpload(arena, plan.upload_size, 16);
    if (!at.address) return kVertexUploadFull;
    if (cached) caches.vertex_buffers.emplace(key, at.offset);
    WriteVertexUpload(plan, w1 & 3, stride, memory, &caches.vertex_scratch, at.address);
    views->push_back({at.offset, plan.upload_size});
    *vertex_bytes += uint64_t{plan.chunks} * plan.bytes * plan.copies;
  }
  return 0;
}
