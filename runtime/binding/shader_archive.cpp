#include "runtime/binding/shader_archive.h"

#include <zstd.h>

#include <algorithm>
#include <cstring>

bool CheckShaderArchive(const uint8_t* bytes, size_t size, ShaderArchive* views) {
  if (size < sizeof(ShaderCacheHeader)) return false;
  ShaderCacheHeader h;
  std::memcpy(&h, bytes, sizeof(h));
  if (std::memcmp(h.magic, "GVSHADE1", 8) != 0) return false;
  if (h.entry_count > kShaderArchiveMaxEntries) return false;
  if (h.unpacked_size > kShaderArchiveMaxUnpacked) return false;
  // 32 + 32 * count + packed == size, compared without letting the sum wrap:
  // count is bounded above, and packed is checked against what is left.
  const uint64_t table_end = sizeof(ShaderCacheHeader) + h.entry_count * sizeof(ShaderCacheEntry);
  if (table_end > size || h.packed_size != size - table_end) return false;
  ShaderArchive v;
  v.entries = reinterpret_cast<const ShaderCacheEntry*>(bytes + sizeof(ShaderCacheHeader));
  v.entry_count = h.entry_count;
  v.packed = bytes + table_end;
  v.packed_size = h.packed_size;
  v.unpacked_size = h.unpacked_size;
  for (uint64_t i = 0; i < v.entry_count; ++i) {
    ShaderCacheEntry e;
    std::memcpy(&e, bytes + sizeof(ShaderCacheHeader) + i * sizeof(e), sizeof(e));
    if (uint64_t{e.offset} + e.size > v.unpacked_size) return false;
  }
  *views = v;
  return true;
}

namespace {

// A frame without its content size: unpacked by streaming into a buffer
// grown with the output, never past `limit` bytes; the frame must end with
// the input and give exactly `limit` bytes.
bool UnpackUnknownSize(const ShaderArchive& archive, uint64_t limit, std::vector<uint8_t>& out) {
  ZSTD_DStream* stream = ZSTD_createDStream();
  if (stream == nullptr) return false;
  ZSTD_inBuffer in{archive.packed, archive.packed_size, 0};
  bool ok = false;
  for (;;) {
    const size_t have = out.size();
    // Once full, a one-byte probe tells a frame that ends from one that has more.
    uint8_t probe;
    const size_t grow = static_cast<size_t>(std::min<uint64_t>(
        limit - have, std::max<size_t>(ZSTD_DStreamOutSize(), have)));
    if (grow > 0) out.resize(have + grow);
    ZSTD_outBuffer o{grow > 0 ? out.data() + have : &probe, grow > 0 ? grow : 1, 0};
    const size_t in_before = in.pos;
    const size_t ret = ZSTD_decompressStream(stream, &o, &in);
    if (grow > 0) out.resize(have + o.pos);
    if (ZSTD_isError(ret) || (grow == 0 && o.pos > 0)) break;  // broken, or more than limit
    if (ret == 0) {
      ok = in.pos == in.size && out.size() == limit;
      break;
    }
    if (o.pos == 0 && in.pos == in_before) break;  // the input ends inside the frame
  }
  ZSTD_freeDStream(stream);
  return ok;
}

ShaderArchive g_views;

}  // namespace

bool UnpackShaderArchive(const ShaderArchive& archive, std::vector<uint8_t>& out) {
  out.clear();
  const unsigned long long declared = ZSTD_getFrameContentSize(archive.packed, archive.packed_size);
  bool ok;
  if (archive.packed_size == 0) {
    ok = archive.unpacked_size == 0;  // no frame: nothing to unpack
  } else if (declared == ZSTD_CONTENTSIZE_UNKNOWN) {
    ok = UnpackUnknownSize(archive, archive.unpacked_size, out);
  } else if (declared != archive.unpacked_size) {
    ok = false;  // a broken frame, or one of another size than the header's
  } else {
    out.resize(archive.unpacked_size);
    const size_t got = ZSTD_decompress(out.data(), out.size(), archive.packed, archive.packed_size);
    ok = !ZSTD_isError(got) && got == archive.unpacked_size;
  }
  if (!ok) {
    out.clear();
    out.shrink_to_fit();
  }
  return ok;
}

std::vector<uint8_t>& ShaderArchiveBytes() {
  static std::vector<uint8_t> bytes;  // released at exit
  return bytes;
}
const ShaderArchive& TheShaderArchive() { return g_views; }
void SetShaderArchive(const ShaderArchive& views) { g_views = views; }
