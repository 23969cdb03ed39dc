/*
 * Assembles a zlib stream by hand: the header bytes and stored blocks are written directly, and
 * zlib supplies only the deflated tail and the Adler-32. The picture is copied uncompressed before
 * a tail that doesn't depend on it, so pictures of equal size give streams of equal length.
 */
#include "launcher/addons/pictures/placeholder_stream.h"

#include <zlib.h>

#include <algorithm>

#include "launcher/addons/archive/addons_error.h"
#include "launcher/addons/archive/byte_routines.h"

namespace addons {
namespace {

// The most that a stored block's 16-bit length can state.
constexpr uint64_t kBlockData = 65535;

// A finished raw deflate stream of the zeros, made in one call.
std::string DeflateTail(const std::string& zeros) {
  z_stream z{};
  // Window bits of -15 give raw deflate, as PlaceholderStream writes the header and checksum for
  // the whole stream itself.
  if (deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK) {
    Fail("compression failed");
  }
  std::string out(size_t(deflateBound(&z, uLong(zeros.size())) + 64), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
  z.avail_in = uInt(zeros.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = uInt(out.size());
  const int status = deflate(&z, Z_FINISH);
  out.resize(size_t(z.total_out));
  // Freed before the status is tested, so the failing path releases zlib's state too.
  deflateEnd(&z);
  if (status != Z_STREAM_END) Fail("compression failed");
  return out;
}

}  // namespace

std::string PlaceholderStream(const std::string& picture) {
  const std::string zeros(size_t(kPlaceholderZeros), '\0');
  const std::string tail = DeflateTail(zeros);
  // Rounds up: 0 bytes need no block, 65,535 need one, 65,536 need two.
  const uint64_t blocks = (picture.size() + kBlockData - 1) / kBlockData;
  std::string out;
  out.reserve(size_t(2 + 5 * blocks + picture.size() + tail.size() + 4));
  out += "\x78\x01";
  for (uint64_t at = 0; at < picture.size(); at += kBlockData) {
    const uint32_t len = uint32_t(std::min<uint64_t>(kBlockData, picture.size() - at));
    out.push_back('\0');  // BFINAL 0, BTYPE 00: stored
    AppendLittleEndian(out, len, 2);
    // The length's ones' complement, which inflaters check: 112 (0x0070) is followed by 0xFF8F.
    AppendLittleEndian(out, len ^ 0xFFFF, 2);
    out.append(picture, size_t(at), len);
  }
  out += tail;
  uLong adler = adler32_z(0, nullptr, 0);
  adler = adler32_z(adler, reinterpret_cast<const Bytef*>(picture.data()), picture.size());
  adler = adler32_z(adler, reinterpret_cast<const Bytef*>(zeros.data()), zeros.size());
  AppendBigEndian(out, uint32_t(adler));
  return out;
}

}  // namespace addons
