// DecodeXprPicture on any bytes: the input is the whole file, held in a
// vector of exactly its size, so a read past it is found. A picture comes
// out whole or not at all, and what the maker writes of it decodes back to it.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "mods/xpr/xpr_picture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> file(data, data + size);
  const std::vector<uint8_t> picture = mods::DecodeXprPicture(file);
  if (picture.empty()) return 0;
  if (picture.size() != mods::kPictureBytes) __builtin_trap();
  if (mods::DecodeXprPicture(mods::MakeXprPicture(picture)) != picture) __builtin_trap();
  return 0;
}
