// DecodeXprPicture on any bytes: the input is the whole file, held in a
// vector of exactly its size, so a read past it is found. A picture comes
// out whole or not at all. (That the maker's file of a picture decodes back
// to it is the unit tests' business: two more 1 MB conversions per input
// would leave the fuzzer a few hundred runs.)
#include <cstddef>
#include <cstdint>
#include <vector>

#include "mods/xpr/xpr_picture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> file(data, data + size);
  const std::vector<uint8_t> picture = mods::DecodeXprPicture(file);
  if (picture.empty()) return 0;
  if (picture.size() != mods::kPictureBytes) __builtin_trap();
  return 0;
}
