/*
 * Streams a fixed 54-byte header and the pixel block to a ".part" sibling, which replaces the
 * target only once the writes and the close have succeeded.
 */
#include "gpu/bmp_writer.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

namespace {

void Put16(uint8_t* p, uint16_t v) { std::memcpy(p, &v, 2); }
void Put32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

}  // namespace

std::vector<uint8_t> BmpHeader(uint32_t width, uint32_t height) {
  std::vector<uint8_t> h(kBmpHeaderBytes, 0);
  const uint64_t pixel_bytes = uint64_t{width} * height * 4;
  h[0] = 'B';
  h[1] = 'M';
  Put32(&h[2], static_cast<uint32_t>(kBmpHeaderBytes + pixel_bytes));
  Put32(&h[10], kBmpHeaderBytes);
  Put32(&h[14], 40);
  Put32(&h[18], width);
  // The negative sign marks rows as stored top first: height 2 becomes -2, stored as 0xFFFFFFFE.
  Put32(&h[22], static_cast<uint32_t>(-static_cast<int32_t>(height)));
  Put16(&h[26], 1);
  Put16(&h[28], 32);
  return h;  // compression and the remaining fields stay 0
}

bool WriteBmpFile(const std::wstring& path, uint32_t width, uint32_t height,
                  const uint32_t* pixels) {
  const std::wstring side = path + L".part";
  FILE* f = _wfopen(side.c_str(), L"wb");
  if (f == nullptr) return false;
  const std::vector<uint8_t> header = BmpHeader(width, height);
  const size_t pixel_bytes = size_t{width} * height * 4;
  bool ok = fwrite(header.data(), 1, header.size(), f) == header.size();
  if (ok && pixel_bytes != 0) ok = fwrite(pixels, 1, pixel_bytes, f) == pixel_bytes;
  // fclose stands first so that it runs even after a failed write. It also flushes buffered bytes,
  // so its failure counts, and the move needs the file closed.
  ok = (fclose(f) == 0) && ok;
  if (ok) ok = MoveFileExW(side.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
  if (!ok) DeleteFileW(side.c_str());
  return ok;
}
