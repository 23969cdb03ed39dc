// ParseXex on any file, as the module loader calls it: input = u32 expected
// image base, u32 expected image size (cut to 64 MB, the loader's modules are
// smaller), then the file. Before parsing, the LZX block chain's SHA-1
// digests are made to match the mutated blocks (last block first, since each
// digest covers the next descriptor), or the decoder would never be reached.
#include <cstring>
#include <vector>

#include "runtime/image/xex_header.h"
#include "runtime/image/xex_image.h"
#include "runtime/image/xex_sha1.h"
#include "runtime/memory/guest_bytes.h"
#include "tests/support/fuzz_input.h"

namespace {

void FixChainDigests(std::vector<uint8_t>& f) {
  uint32_t info = 0;
  if (!FindXexOptionalHeader(f.data(), f.size(), xex::kFileFormatInfo, &info)) return;
  if (!RangeInside(info, 36, f.size()) || LoadBE16(f.data() + info + 6) != xex::kCompressionLzx) {
    return;
  }
  struct Block {
    uint64_t descriptor, at, size;
  };
  std::vector<Block> blocks;
  uint64_t descriptor = info + 12;
  uint64_t at = LoadBE32(f.data() + xex::kHeaderSizeOffset);
  while (blocks.size() < 4096) {
    const uint64_t size = LoadBE32(f.data() + descriptor);
    if (size < 24 || !RangeInside(at, size, f.size())) break;
    blocks.push_back({descriptor, at, size});
    descriptor = at;
    at += size;
  }
  // The sizes are those read first: a digest may land on a later size field
  // (the header's descriptor can lie inside the data), and then that block
  // is simply not whole for the parser.
  for (auto it = blocks.rbegin(); it != blocks.rend(); ++it) {
    const auto digest = sha1::SHA1::Of(f.data() + it->at, static_cast<size_t>(it->size));
    std::memcpy(f.data() + it->descriptor + 4, digest.data(), digest.size());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  testkit::FuzzInput in(data, size);
  ExpectedImage expected;
  expected.base = in.U32();
  expected.size = in.U32() & 0x03FFFFFF;
  std::vector<uint8_t> file = in.Rest();
  FixChainDigests(file);
  ParsedImage image = ParseXex(file.data(), file.size(), &expected);
  if (!image.empty()) {
    // Every section lies inside the image bytes.
    for (const auto& [address, section] : image.sections) {
      if (section.data < image.bytes.data() ||
          section.data + section.size > image.bytes.data() + image.bytes.size()) {
        __builtin_trap();
      }
    }
    if (image.bytes.size() != image.size) __builtin_trap();
  }
  return 0;
}
