#include "mods/xpr/xpr_texture.h"

#include <cstring>

#include "gpu/shaders/texture_fetch.h"
#include "mods/xpr/xpr_picture.h"
#include "runtime/memory/guest_bytes.h"

namespace mods {

namespace {
constexpr size_t kFetchAt = 72;  // the six words of the texture's fetch constant
}

bool ReadXprTexture(const uint8_t* file, size_t size, XprTexture& out) {
  if (size < kXprHeaderBytes || std::memcmp(file, "XPR2", 4) != 0) return false;
  TextureFetchConstant fetch;
  for (int i = 0; i < 6; ++i) fetch.words[i] = LoadBE32(file + kFetchAt + 4 * i);
  // The files hold one plain 2D texture: its sizes are read as such whatever
  // the dimension and array fields say.
  fetch.words[1] &= ~(1u << 10);
  fetch.words[5] = (fetch.words[5] & ~(3u << 9)) | (kTexture2D << 9);
  const TextureFetchFields f = DecodeTextureFetch(fetch);
  XprTexture t;
  t.data_offset = 12 + uint64_t{LoadBE32(file + 4)};
  t.tiled = f.tiled;
  t.format = f.format;
  t.endian = f.endian;
  t.swizzle = f.swizzle;
  t.width = f.width;
  t.height = f.height;
  switch (t.format) {
    case kXprColour32:
      t.unit_bytes = 4;
      t.units_per_row = t.width;
      t.rows = t.height;
      break;
    case kXprDxt1:
    case kXprDxt3:
    case kXprDxt5:
      t.unit_bytes = t.format == kXprDxt1 ? 8 : 16;
      t.units_per_row = (t.width + 3) / 4;
      t.rows = (t.height + 3) / 4;
      break;
    default:
      return false;
  }
  const uint64_t texel_bytes = uint64_t{t.rows} * t.units_per_row * t.unit_bytes;
  if (t.data_offset + texel_bytes > size) return false;
  out = t;
  return true;
}

}  // namespace mods
