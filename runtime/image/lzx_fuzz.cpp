// LzxBufferDecompress on any stream: input = u32 window size, u32 output
// length (cut to 1 MB), u32 reference length (cut to 4 MB; 0 = none), the
// reference bytes, then the stream. The output buffer is exactly the asked
// length, so a write past it is found.
#include <vector>

#include "runtime/image/xex_lzx.h"
#include "tests/support/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  testkit::FuzzInput in(data, size);
  const uint32_t window = in.U32();
  const uint32_t output_length = in.U32() & 0xFFFFF;
  const uint32_t reference_length = in.U32() & 0x3FFFFF;
  std::vector<uint8_t> reference = in.Bytes(reference_length);
  reference.resize(reference_length);
  const std::vector<uint8_t> stream = in.Rest();
  std::vector<uint8_t> output(output_length);
  LzxBufferDecompress(stream.data(), stream.size(), output.data(), output.size(), window,
                      reference_length ? reference.data() : nullptr, reference.size());
  return 0;
}
