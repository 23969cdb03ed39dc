// ParseImage (the dispatch, ParseElf, and ParseXex for "XEX2" files) on any
// file: input = u32 expected image base, u32 expected image size (cut to
// 64 MB), then the file. An image that comes back has the expected base and
// size; an ELF image is the whole file.
#include <vector>

#include "runtime/image/xex_image.h"
#include "tests/support/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  testkit::FuzzInput in(data, size);
  ExpectedImage expected;
  expected.base = in.U32();
  expected.size = in.U32() & 0x03FFFFFF;
  const std::vector<uint8_t> file = in.Rest();
  ParsedImage image = ParseImage(file.data(), file.size(), &expected);
  const bool elf = file.size() >= 4 && file[0] == 0x7F && file[1] == 'E';
  if (!image.empty() && (image.base + image.size > 0x100000000ull ||
                         image.base != expected.base || image.size != expected.size ||
                         (elf && image.size != file.size()))) {
    __builtin_trap();
  }
  ParsedImage free_image = ParseElf(file.data(), file.size());
  if (!free_image.empty() && free_image.base + free_image.size > 0x100000000ull) __builtin_trap();
  return 0;
}
