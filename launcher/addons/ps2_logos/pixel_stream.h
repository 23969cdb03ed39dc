// A logo's pixel stream: after one skipped byte, literal runs (a byte with
// its top bit set, then that many bytes & 0x7F) and copies (a count byte and
// a little-endian u16 distance back into the output), giving 8192 bytes of
// two 4-bit colour indexes each.
#pragma once
#include <string>
#include <string_view>

namespace addons {

constexpr size_t kPackedPixels = 8192;

// The 8192 packed bytes of `stream`: a longer result is cut, a shorter one
// filled with zeros. Fails "it is damaged" for a copy from before the start.
std::string DecodePixelStream(std::string_view stream);

}  // namespace addons
