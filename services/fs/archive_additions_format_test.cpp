// The addition formats on their own: preview lines, the .add head and its
// sizes, stored preview streams and their checksum.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/fs/archive_additions_format.h"
#include "services/fs/preview_patch.h"
#include "services/fs/test_support/bytes_reader.h"
#include "services/fs/test_support/pattern.h"
#include "tests/support/addition_writer.h"

namespace {

using fstest::Pattern;

// Checks the stream helpers without any file: length, recognition and patching must all agree with
// the streams the test kit builds.
TEST(PreviewPatch, AdlerAndMultiBlockStreams) {
  const uint8_t text[] = {'W', 'i', 'k', 'i', 'p', 'e', 'd', 'i', 'a'};
  EXPECT_EQ(Adler32(text, sizeof text), 0x11E60398u);
  // 140000 is two full blocks of 65535 bytes and one of 8930, so the stream is 140000 + 3 * 5 + 6
  // = 140021 bytes long.
  const std::vector<uint8_t> picture = Pattern(140000, 9);  // three blocks
  const std::vector<uint8_t> stream = testkit::StoredZlibStream(picture);
  Preview p{903, 1000, stream.size(), picture.size()};
  EXPECT_EQ(StoredStreamLength(picture.size()), stream.size());
  const std::vector<uint8_t> blank = testkit::StoredZlibStream(std::vector<uint8_t>(140000));
  fstest::BytesReader blank_reader(blank);
  Preview checked = p;
  EXPECT_TRUE(StoredStreamMatches(blank_reader, 0, checked));
  EXPECT_EQ(checked.tail_zeros, 0u);
  // Filled with 0xEE, so any picture byte or checksum the patch missed would show in the
  // comparison. The range starts at 1000 because that is the preview's combined offset.
  std::vector<uint8_t> out = testkit::StoredZlibStream(std::vector<uint8_t>(140000, 0xEE));
  PatchPreview(p, picture, Adler32(picture.data(), picture.size()), 1000, 1000 + out.size(),
               out.data());
  EXPECT_EQ(out, stream);
  Preview wrong = p;
  // The stream holds 140000 bytes, so a claim of 1000 must be refused.
  wrong.picture_size = 1000;
  fstest::BytesReader stream_reader(stream);
  EXPECT_FALSE(StoredStreamMatches(stream_reader, 0, wrong));
}

// Picture sizes near 2^64 wrapped the stream length (2^64 - 1 gave 5).
TEST(AdditionFormat, PictureSizesAStoredStreamCanNotHoldAreRefused) {
  // All ones is the answer for a size no stored stream can hold.
  EXPECT_EQ(StoredStreamLength(~0ull), ~0ull);
  EXPECT_EQ(StoredStreamLength(kMaxStoredPictureSize + 1), ~0ull);
  EXPECT_EQ(StoredStreamLength(kMaxStoredPictureSize),
            6 + kMaxStoredPictureSize / 65535 * 65540);
  EXPECT_GE(StoredStreamLength(kMaxStoredPictureSize), kMaxStoredPictureSize);
  // The second line is well formed, yet the result is empty because reading stops at the oversized
  // first one.
  const std::string big = "qkl_a 1 0 5 18446744073709551615\nqkl_a 2 0 11 0\n";
  EXPECT_TRUE(ParsePreviewsText(big, "qkl_a").empty());
  const std::string edge = "qkl_a 1 0 5 " + std::to_string(kMaxPreviewPictureSize) + "\n";
  EXPECT_EQ(ParsePreviewsText(edge, "qkl_a").size(), 1u);
  // A zlib header and the start of a final stored block of 65535 bytes. The preview claims length
  // 5, the value a wrapped calculation would give, so only a length that doesn't wrap exposes it.
  const uint8_t head[7] = {0x78, 0x01, 0x01, 0xFF, 0xFF, 0x00, 0x00};
  Preview wrapped{1, 0, 5, ~0ull};
  const std::vector<uint8_t> head_bytes(head, head + sizeof head);
  fstest::BytesReader head_reader(head_bytes);
  EXPECT_FALSE(StoredStreamMatches(head_reader, 0, wrapped));
  // The checksum is zlib's.
  const uint8_t text[] = "Wikipedia";
  EXPECT_EQ(Adler32(text, 9), 0x11E60398u);
}

TEST(AdditionFormat, PreviewLinesAndHead) {
  const std::string text = "qkl_a 900 10 20 30\nqkl_b 901 1 2 3\nqkl_a 902 4 5 6\nbroken x\nqkl_a 903 7 8 9\n";
  const std::vector<Preview> p = ParsePreviewsText(text, "qkl_a");
  ASSERT_EQ(p.size(), 2u);  // reading stops at the broken line
  EXPECT_EQ(p[1].picture_id, 902u);
  EXPECT_EQ(p[1].picture_size, 6u);
  // The ninth byte is the lowest byte of base_size, which therefore reads as 16.
  uint8_t bytes[88] = {'V', 'O', 'S', 'K', 'A', 'D', 'D', '1', 0x10};
  AdditionHead head;
  EXPECT_TRUE(ParseAdditionHead(bytes, sizeof bytes, head));
  EXPECT_EQ(head.base_size, 0x10u);
  bytes[7] = '2';
  EXPECT_FALSE(ParseAdditionHead(bytes, sizeof bytes, head));
  // 87 bytes can't hold the head, while 88 is a valid addition with an empty payload. In the last
  // case a payload of 912 bytes would carry the combined size past 2^64 - 1.
  EXPECT_FALSE(AdditionSizesConsistent(AdditionHead{100, 4096, {}}, 87));
  EXPECT_TRUE(AdditionSizesConsistent(AdditionHead{100, 4096, {}}, 88));
  EXPECT_FALSE(AdditionSizesConsistent(AdditionHead{~0ull - 10, ~0ull - 5, {}}, 1000));
}

}  // namespace
