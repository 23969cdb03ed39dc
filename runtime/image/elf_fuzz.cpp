// ParseImage (the dispatch and ParseElf) on any file: input = u32 expected
// image base, u32 expected image size, then the file.
#include <vector>

#include "runtime/image/xex_image.h"
#include "tests/support/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  testkit::FuzzInput in(data, size);
  ExpectedImage expected;
  expected.base = in.U32();
  expected.size = in.U32();
  const std::vector<uint8_t> file = in.Rest();
  ParsedImage image = ParseImage(file.data(), file.size(), &expected);
  if (!image.empty() && (image.base + image.size > 0x100000000ull || image.size != file.size())) {
    __builtin_trap();
  }
  ParsedImage free_image = ParseElf(file.data(), file.size());
  if (!free_image.empty() && free_image.base + free_image.size > 0x100000000ull) __builtin_trap();
  return 0;
}
