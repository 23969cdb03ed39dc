// Prints the SHA-1 of the inputs the hashlib check compares: for every
// length from 0 to 300 bytes the first bytes of the pattern (i * 7 + 3) and
// one large input (5 MB of the same pattern fed in uneven pieces), one
// "LENGTH HEX" line each.
#include <cstdio>
#include <vector>

#include "runtime/image/xex_sha1.h"

namespace {
void Print(size_t length, const sha1::SHA1::Digest& d) {
  std::printf("%zu ", length);
  for (uint8_t b : d) std::printf("%02x", b);
  std::printf("\n");
}
}  // namespace

int main() {
  std::vector<uint8_t> data(5 * 1024 * 1024 + 13);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7 + 3);
  for (size_t n = 0; n <= 300; ++n) Print(n, sha1::SHA1::Of(data.data(), n));
  sha1::SHA1 h;
  for (size_t at = 0, piece = 1; at < data.size(); at += piece, piece = piece * 3 % 1000 + 1) {
    h.Update(data.data() + at, piece < data.size() - at ? piece : data.size() - at);
  }
  Print(data.size(), h.Final());
  return 0;
}
