/*
 * Hands out aligned pieces of a frame's mapped upload buffer by moving one used count forward.
 */
#include "gpu/frame_upload.h"

#include "runtime/log/log.h"

void ReportUploadBufferFull(UploadArena& arena) {
  if (arena.full_logged) return;
  arena.full_logged = true;
  Log("host render: upload buffer full this frame");
}

UploadAllocation AllocUpload(UploadArena& arena, uint64_t size, uint64_t alignment) {
  // With alignment 0 the mask below would be zero and the offset always 0.
  if (alignment == 0) alignment = 1;
  const uint64_t offset = (arena.used + alignment - 1) & ~(alignment - 1);
  const uint64_t end = offset + size;
  if (arena.mapped == nullptr || end > kUploadBufferBytes) {
    ReportUploadBufferFull(arena);
    return {};
  }
  arena.used = end;
  return {arena.mapped + offset, offset};
}
