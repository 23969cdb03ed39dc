#include "services/fs/preview_patch.h"

#include <zlib.h>

#include <algorithm>

namespace {
constexpr uint64_t kBlockData = 65535;
constexpr uint64_t kBlockSpan = kBlockData + 5;
}  // namespace

uint32_t Adler32(const uint8_t* data, size_t size) {
  return static_cast<uint32_t>(adler32_z(adler32_z(0, nullptr, 0), data, size));
}

uint64_t StoredStreamLength(uint64_t picture_size) {
  if (picture_size > kMaxStoredPictureSize) return UINT64_MAX;  // no such stream
  const uint64_t blocks = picture_size == 0 ? 1 : (picture_size + kBlockData - 1) / kBlockData;
  return 2 + blocks * 5 + picture_size + 4;
}

bool StoredStreamMatches(const uint8_t* head, size_t size, const Preview& preview) {
  if (size < 7 || preview.picture_size > kMaxStoredPictureSize ||
      preview.length != StoredStreamLength(preview.picture_size)) {
    return false;
  }
  const unsigned cmf = head[0], flg = head[1];
  if ((cmf & 0x0F) != 8 || ((cmf << 8) | flg) % 31 != 0 || (flg & 0x20) != 0) return false;
  if ((head[2] & 0x06) != 0) return false;  // block type 0: stored
  const uint16_t len = static_cast<uint16_t>(head[3] | (head[4] << 8));
  const uint16_t nlen = static_cast<uint16_t>(head[5] | (head[6] << 8));
  const uint64_t first = std::min<uint64_t>(preview.picture_size, kBlockData);
  const bool last = preview.picture_size <= kBlockData;
  return len == first && nlen == static_cast<uint16_t>(~len) && ((head[2] & 1) != 0) == last;
}

void PatchPreview(const Preview& preview, const std::vector<uint8_t>& picture, uint32_t adler,
                  uint64_t lo0, uint64_t hi0, uint8_t* out) {
  const uint64_t lo = std::max(lo0, preview.offset);
  const uint64_t hi = std::min(hi0, preview.offset + preview.length);
  for (uint64_t i = lo; i < hi; ++i) {
    const uint64_t k = i - preview.offset;
    uint8_t* byte = out + (i - lo0);
    if (k + 4 >= preview.length) {
      const uint64_t n = k - (preview.length - 4);
      *byte = static_cast<uint8_t>(adler >> (24 - 8 * n));
    } else if (k >= 2) {
      const uint64_t j = k - 2;
      if (j % kBlockSpan < 5) continue;
      const uint64_t d = j - 5 * (j / kBlockSpan) - 5;
      if (d < picture.size()) *byte = picture[d];
    }
  }
}
