// The check of a preview's whole stream at open, and the patch of a picture
// into a stream with a deflate tail.
#include <gtest/gtest.h>

#include "services/fs/preview_patch.h"
#include "services/fs/test_support/bytes_reader.h"
#include "services/fs/test_support/fs_fixture.h"
#include "tests/support/addition_writer.h"

namespace {

using fstest::Pattern;

constexpr size_t kPicture = 140000;  // three stored blocks
constexpr size_t kZeros = 65536;

// Block k's header in a stream: 2 + 65540 k.
constexpr size_t BlockAt(size_t k) { return 2 + 65540 * k; }

struct Case {
  const char* what;
  std::vector<uint8_t> stream;
  uint64_t picture_size;
  bool kept;
  uint64_t tail_zeros;
};

std::vector<uint8_t> Changed(std::vector<uint8_t> bytes, size_t at, uint8_t value) {
  bytes[at] = value;
  return bytes;
}

TEST(PreviewStream, EveryBlockAndTheTailAreChecked) {
  const std::vector<uint8_t> tailed = testkit::TailedZlibStream(std::vector<uint8_t>(kPicture), kZeros);
  std::vector<uint8_t> longer = tailed;
  longer.insert(longer.end() - 4, 0x00);  // a byte between the tail's end and the checksum
  std::vector<uint8_t> shorter = tailed;
  shorter.erase(shorter.end() - 5);  // the tail cut by one byte
  // A tail that packs something other than zeros.
  std::vector<uint8_t> ones = testkit::TailedZlibStream({}, 0);
  {
    const std::vector<uint8_t> data(kPicture);
    std::vector<uint8_t> bytes = testkit::StoredZlibStream(data);
    bytes[BlockAt(2)] = 0;  // the last block no longer final: the ones block follows
    bytes.erase(bytes.end() - 4, bytes.end());
    const std::vector<uint8_t> tail = {0x01, 0x03, 0x00, 0xFC, 0xFF, 1, 1, 1};
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    bytes.insert(bytes.end(), {0, 0, 0, 0});
    ones = bytes;
  }
  const std::vector<Case> cases = {
      {"a tailed stream", tailed, kPicture, true, kZeros},
      {"a pure stored stream", testkit::StoredZlibStream(std::vector<uint8_t>(kPicture)), kPicture,
       true, 0},
      {"an empty tailed picture", testkit::TailedZlibStream({}, kZeros), 0, true, kZeros},
      {"an empty stored picture", testkit::StoredZlibStream({}), 0, true, 0},
      {"a wrong NLEN in the second block", Changed(tailed, BlockAt(1) + 3, 0x01), kPicture, false, 0},
      {"a wrong LEN in the last block", Changed(tailed, BlockAt(2) + 1, 0x00), kPicture, false, 0},
      {"a final block before the tail", Changed(tailed, BlockAt(0), 0x01), kPicture, false, 0},
      {"a compressed block among the stored", Changed(tailed, BlockAt(1), 0x02), kPicture, false, 0},
      {"a bad zlib header", Changed(tailed, 1, 0x02), kPicture, false, 0},
      {"a tail ending before the checksum", longer, kPicture, false, 0},
      {"a tail cut short", shorter, kPicture, false, 0},
      {"a tail of other bytes", ones, kPicture, false, 0},
      {"a picture size of another stream", tailed, kPicture - 1, false, 0},
  };
  for (const Case& c : cases) {
    fstest::BytesReader reader(c.stream);
    Preview p{900, 0, c.stream.size(), c.picture_size};
    EXPECT_EQ(StoredStreamMatches(reader, 0, p), c.kept) << c.what;
    if (c.kept) {
      EXPECT_EQ(p.tail_zeros, c.tail_zeros) << c.what;
    }
  }
  // The stream is read where it lies in the file.
  std::vector<uint8_t> file(300, 0x5A);
  file.insert(file.end(), tailed.begin(), tailed.end());
  fstest::BytesReader reader(file);
  Preview p{900, 0, tailed.size(), kPicture};
  EXPECT_TRUE(StoredStreamMatches(reader, 300, p));
  EXPECT_FALSE(StoredStreamMatches(reader, 299, p));
}

TEST(PreviewStream, PatchedTailedStreamsInflateToPictureAndZeros) {
  const std::vector<uint8_t> picture = Pattern(kPicture, 3);
  const std::vector<uint8_t> blank = testkit::TailedZlibStream(std::vector<uint8_t>(kPicture), kZeros);
  const Preview p{901, 5000, blank.size(), kPicture, kZeros};
  const uint32_t adler = Adler32WithZeros(Adler32(picture.data(), picture.size()), kZeros);
  // Patched whole, and in pieces as reads return them.
  std::vector<uint8_t> whole = blank;
  PatchPreview(p, picture, adler, 5000, 5000 + whole.size(), whole.data());
  std::vector<uint8_t> pieces = blank;
  for (size_t at = 0; at < pieces.size(); at += 7777) {
    const size_t n = std::min<size_t>(7777, pieces.size() - at);
    PatchPreview(p, picture, adler, 5000 + at, 5000 + at + n, pieces.data() + at);
  }
  EXPECT_EQ(whole, pieces);
  EXPECT_EQ(whole, testkit::TailedZlibStream(picture, kZeros));
  std::vector<uint8_t> unpacked;
  ASSERT_TRUE(testkit::InflateZlib(whole, unpacked));
  std::vector<uint8_t> want = picture;
  want.resize(kPicture + kZeros, 0);
  EXPECT_EQ(unpacked, want);
  // The tail's bytes stay as stored.
  const size_t tail_at = BlockAt(2) + 5 + (kPicture - 2 * 65535);
  EXPECT_TRUE(std::equal(blank.begin() + tail_at, blank.end() - 4, whole.begin() + tail_at));
}

TEST(PreviewStream, AdlerOverTrailingZeros) {
  const std::vector<uint8_t> picture = Pattern(5000, 8);
  std::vector<uint8_t> padded = picture;
  padded.resize(5000 + 123457, 0);
  EXPECT_EQ(Adler32WithZeros(Adler32(picture.data(), picture.size()), 123457),
            Adler32(padded.data(), padded.size()));
  EXPECT_EQ(Adler32WithZeros(0x12345678, 0), 0x12345678u);
  // A zero count far beyond 32 bits reduces modulo 65521 first.
  const uint64_t huge = 65521ull * 1000003ull + 5;
  EXPECT_EQ(Adler32WithZeros(0x0001000Au, huge), Adler32WithZeros(0x0001000Au, 5));
}

}  // namespace
