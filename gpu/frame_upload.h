// Sub-allocation of the current frame slot's upload buffer (256 MiB, kept
// mapped). The used count and the full flag are reset when the frame's first
// command begins; the full message is logged once per frame.
#pragma once
#include <cstdint>

constexpr uint64_t kUploadBufferBytes = 0x10000000;  // 256 MiB per frame slot

struct UploadArena {
  uint8_t* mapped = nullptr;  // mapped address of the buffer; null = not mapped
  uint64_t used = 0;          // bytes used this frame
  bool full_logged = false;   // "upload buffer full" already said this frame

  // Start of a frame: nothing used, the full message may be logged again.
  void Reset() {
    used = 0;
    full_logged = false;
  }
};

struct UploadAllocation {
  uint8_t* address = nullptr;  // null = nothing allocated
  uint64_t offset = 0;
};

// offset = used rounded up to alignment (a power of two); accepted when
// offset + size <= 256 MiB and the buffer is mapped; otherwise {null, 0} and
// the full message once per frame.
UploadAllocation AllocUpload(UploadArena& arena, uint64_t size, uint64_t alignment);

// Logs "host render: upload buffer full this frame" unless already logged in
// this frame.
void ReportUploadBufferFull(UploadArena& arena);
