// Preview placeholders: picture entries whose stored bytes let the game's
// host overwrite the picture in place, without unpacking anything. The
// stream is a zlib stream (0x78 0x01) of stored blocks holding the picture
// (at most 65,535 bytes each, none final), then a raw deflate stream of
// 65,536 zero bytes that ends the whole stream, then the big-endian Adler-32
// of the picture followed by those zeros. Byte 65535 k + j of the picture
// lies at stream offset 2 + 5 (k + 1) + 65535 k + j.
#pragma once
#include <cstdint>
#include <string>

namespace addons {

// The zeros the placeholder's tail packs; an entry unpacks to the picture
// followed by them.
constexpr uint64_t kPlaceholderZeros = 65536;

// The placeholder stream of `picture`. Fails "compression failed" when the
// deflate tail can't be made.
std::string PlaceholderStream(const std::string& picture);

}  // namespace addons
