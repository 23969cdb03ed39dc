/*
 * Expands the stream into one growing string that also serves as the history for copies, then
 * brings it to its fixed size.
 */
#include "launcher/addons/ps2_logos/pixel_stream.h"

#include <algorithm>
#include <cstdint>

#include "launcher/addons/archive/addons_error.h"

namespace addons {

std::string DecodePixelStream(std::string_view stream) {
  std::string out;
  // The last step starts from 8191 bytes at most and adds up to 127, so the string doesn't have to
  // grow again.
  out.reserve(kPackedPixels + 256);
  size_t at = 1;
  while (at < stream.size() && out.size() < kPackedPixels) {
    const uint8_t b = uint8_t(stream[at]);
    if (b & 0x80) {
      const size_t run = b & 0x7F;
      out.append(stream.substr(at + 1, std::min(run, stream.size() - at - 1)));
      at += 1 + run;
      continue;
    }
    if (stream.size() - at < 3) break;
    const size_t distance = uint8_t(stream[at + 1]) | size_t(uint8_t(stream[at + 2])) << 8;
    if (distance == 0) break;
    if (distance > out.size()) Fail("it is damaged");
    // One byte at a time, since a copy may read what it has just written: "ab" with distance 2 and
    // count 5 becomes "abababa".
    for (unsigned i = 0; i < b; ++i) out.push_back(out[out.size() - distance]);
    at += 3;
  }
  out.resize(kPackedPixels, '\0');
  return out;
}

}  // namespace addons
