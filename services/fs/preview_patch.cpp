#include "services/fs/preview_patch.h"

#include <zlib.h>

#include <algorithm>

namespace {
constexpr uint64_t kBlockData = 65535;
constexpr uint64_t kBlockSpan = kBlockData + 5;
constexpr uint32_t kAdlerBase = 65521;
constexpr uint32_t kTailPiece = 65536;

bool ZlibHeaderOk(const uint8_t head[2]) {
  const unsigned cmf = head[0], flg = head[1];
  return (cmf & 0x0F) == 8 && ((cmf << 8) | flg) % 31 == 0 && (flg & 0x20) == 0;
}

// Inflates the raw deflate stream of `size` bytes at `at`: true when it ends
// exactly at its last byte and gives only zero bytes, counted in `zeros`.
bool TailIsZeros(OffsetReader& add_file, uint64_t at, uint64_t size, uint64_t& zeros) {
  z_stream z{};
  if (inflateInit2(&z, -15) != Z_OK) return false;
  std::vector<uint8_t> in(kTailPiece), out(kTailPiece);
  uint64_t fed = 0;
  int status = Z_OK;
  bool ok = true;
  while (ok && status != Z_STREAM_END) {
    if (z.avail_in == 0) {
      if (fed == size) {
        ok = false;  // the tail ends before its stream does
        break;
      }
      const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(kTailPiece, size - fed));
      if (!add_file.ReadFull(at + fed, in.data(), n)) {
        ok = false;
        break;
      }
      fed += n;
      z.next_in = in.data();
      z.avail_in = n;
    }
    z.next_out = out.data();
    z.avail_out = kTailPiece;
    status = inflate(&z, Z_NO_FLUSH);
    if (status != Z_OK && status != Z_STREAM_END) ok = false;
    const size_t produced = kTailPiece - z.avail_out;
    if (std::any_of(out.begin(), out.begin() + produced, [](uint8_t b) { return b != 0; })) {
      ok = false;
    }
  }
  // The stream's end is the tail's end: no byte of it left unread.
  ok = ok && fed == size && z.avail_in == 0;
  zeros = z.total_out;
  inflateEnd(&z);
  return ok;
}

}  // namespace

uint32_t Adler32(const uint8_t* data, size_t size) {
  return static_cast<uint32_t>(adler32_z(adler32_z(0, nullptr, 0), data, size));
}

uint32_t Adler32WithZeros(uint32_t adler, uint64_t zeros) {
  const uint64_t a = adler & 0xFFFF;
  const uint64_t b = ((adler >> 16) + (zeros % kAdlerBase) * a) % kAdlerBase;
  return static_cast<uint32_t>((b << 16) | a);
}

uint64_t StoredStreamLength(uint64_t picture_size) {
  if (picture_size > kMaxStoredPictureSize) return UINT64_MAX;  // no such stream
  const uint64_t blocks = picture_size == 0 ? 1 : (picture_size + kBlockData - 1) / kBlockData;
  return 2 + blocks * 5 + picture_size + 4;
}

bool StoredStreamMatches(OffsetReader& add_file, uint64_t at, Preview& preview) {
  const uint64_t length = preview.length;
  const uint64_t size = preview.picture_size;
  if (size > kMaxStoredPictureSize || length < 6 || size > length - 6) return false;
  uint8_t head[5];
  if (!add_file.ReadFull(at, head, 2) || !ZlibHeaderOk(head)) return false;
  // The stored blocks, up to the checksum's 4 bytes.
  const uint64_t end = length - 4;
  uint64_t pos = 2;
  uint64_t left = size;
  bool final_block = false;
  while (left > 0) {
    if (final_block || end - pos < 5) return false;
    if (!add_file.ReadFull(at + pos, head, 5)) return false;
    const uint64_t len = std::min(left, kBlockData);
    const uint16_t stored_len = static_cast<uint16_t>(head[1] | (head[2] << 8));
    const uint16_t nlen = static_cast<uint16_t>(head[3] | (head[4] << 8));
    if ((head[0] & 0x06) != 0 || stored_len != len || nlen != static_cast<uint16_t>(~stored_len)) {
      return false;
    }
    final_block = (head[0] & 1) != 0;
    pos += 5;
    if (end - pos < len) return false;
    pos += len;
    left -= len;
  }
  if (final_block) {
    preview.tail_zeros = 0;
    return pos == end;
  }
  // No final block yet: a tail follows (for an empty picture it may be the
  // empty final stored block itself, which packs no zeros).
  uint64_t zeros = 0;
  if (pos == end || !TailIsZeros(add_file, at + pos, end - pos, zeros)) return false;
  preview.tail_zeros = zeros;
  return true;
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
      // Past the stored blocks (the tail) every index is beyond the picture.
      const uint64_t d = j - 5 * (j / kBlockSpan) - 5;
      if (d < picture.size()) *byte = picture[d];
    }
  }
}
