#include "launcher/online/bundles/bundle_packer.h"

#include <gtest/gtest.h>
#include <zstd.h>

#include <cstring>
#include <memory>
#include <random>

namespace {

// Save-like bytes: numbers and names with some random words, so a frame has
// many blocks of real matches.
std::string SaveLikeBytes(size_t size, unsigned seed) {
  std::mt19937 rng(seed);
  std::string data;
  while (data.size() < size) {
    const uint32_t r = rng();
    if (r % 3 == 0) {
      data.append(reinterpret_cast<const char*>(&r), 4);
    } else {
      data += "player" + std::to_string(r % 97) + ";";
    }
  }
  data.resize(size);
  return data;
}

std::string OneShot(const char* data, size_t size, int level) {
  std::string packed(ZSTD_compressBound(size), '\0');
  packed.resize(ZSTD_compress(packed.data(), packed.size(), data, size, level));
  return packed;
}

std::string Unpack(const std::string& packed) {
  const unsigned long long size = ZSTD_getFrameContentSize(packed.data(), packed.size());
  if (size == ZSTD_CONTENTSIZE_UNKNOWN || size == ZSTD_CONTENTSIZE_ERROR) return "no content size";
  std::string data(size, '\0');
  if (ZSTD_decompress(data.data(), data.size(), packed.data(), packed.size()) != size) return "bad frame";
  return data;
}

TEST(BundlePacker, FollowsTheWriterToTheOneShotFrame) {
  // The writer fills the buffer front to back, as the build reads files into
  // its bundle, and the frame is ZSTD_compress's byte for byte.
  struct Case {
    const char* what;
    size_t size;
    size_t step;  // bytes written before each Advance
    int level;
  } cases[] = {
      {"small: compressed in Finish", 3000, 700, 9},
      {"many small steps", 1500000, 4096, 9},
      {"steps of blocks and a bit", 2000000, 131073, 9},
      {"everything in one step", 700000, 700000, 9},
      {"another level", 900000, 50000, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string source = SaveLikeBytes(c.size, static_cast<unsigned>(c.size));
    std::string buffer(c.size, '\0');
    BundlePacker packer(buffer.data(), buffer.size(), c.level);
    for (size_t at = 0; at < c.size; at += c.step) {
      const size_t n = std::min(c.step, c.size - at);
      std::memcpy(buffer.data() + at, source.data() + at, n);
      packer.Advance(at + n);
    }
    const std::string packed = packer.Finish(c.size);
    EXPECT_EQ(packed, OneShot(source.data(), source.size(), c.level));
    EXPECT_EQ(Unpack(packed), source);
  }
}

TEST(BundlePacker, FewerBytesThanAnnouncedGiveTheFrameOfThoseBytes) {
  // A file that shrank while it was read leaves the bundle shorter than its
  // listed sizes promised.
  const std::string source = SaveLikeBytes(1200000, 5);
  std::string room(1300000, '\0');
  BundlePacker packer(room.data(), room.size(), 9);
  std::memcpy(room.data(), source.data(), 600000);
  packer.Advance(600000);
  std::memcpy(room.data() + 600000, source.data() + 600000, source.size() - 600000);
  packer.Advance(source.size());
  const std::string packed = packer.Finish(source.size());
  EXPECT_EQ(packed, OneShot(source.data(), source.size(), 9));
  EXPECT_EQ(Unpack(packed), source);
}

TEST(BundlePacker, AnAbandonedPackerStopsItsThread) {
  // A build that fails half-way drops its packer, then its buffer: the
  // thread must be gone by then (the sanitizer build sees a late read).
  for (size_t written : {size_t{0}, size_t{400000}, size_t{2999999}}) {
    auto buffer = std::make_unique<std::string>(SaveLikeBytes(3000000, 7));
    {
      BundlePacker packer(buffer->data(), buffer->size(), 9);
      packer.Advance(written);
    }
    buffer.reset();
  }
}

}  // namespace
