// DXT decoding against ImageMagick (dxt_peer.sh): its DXT1 and DXT5 blocks
// wrapped in XPR2 files by the tests' writer (byte order 1, linear and
// tiled), decoded here and compared with ImageMagick's own decoding of the
// DDS files: end alphas exactly, end colours within 1 per channel (this
// decoder expands 5- and 6-bit channels as v x 255 / 31 and v x 255 / 63
// rounded down, ImageMagick by repeating the high bits, which can come out 1
// higher), interpolated values within 2 (decoders round those differently).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "mods/xpr/xpr_picture.h"
#include "tests/support/xpr_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class DxtPeer : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* folder = std::getenv("GV_DXT_PEER");
    if (folder == nullptr) GTEST_SKIP() << "GV_DXT_PEER is not set (run through ctest)";
    folder_ = folder;
    if (ReadAll(folder_ + "\\dxt1.dds").empty()) GTEST_SKIP() << "ImageMagick made no files";
  }
  void Compare(const char* name, uint32_t format) {
    const Bytes dds = ReadAll(folder_ + "\\" + name + ".dds");
    const Bytes theirs = ReadAll(folder_ + "\\" + name + ".rgba");
    const uint32_t block_bytes = format == 18 ? 8 : 16;
    ASSERT_EQ(dds.size(), 128u + 128 * 128 * block_bytes) << name;
    ASSERT_EQ(theirs.size(), mods::kPictureBytes) << name;
    const Bytes blocks(dds.begin() + 128, dds.end());
    for (bool tiled : {false, true}) {
      testkit::XprShape s;
      s.format = format;
      s.tiled = tiled;
      s.endian = 1;
      const Bytes ours = mods::DecodeXprPicture(testkit::WriteXpr(s, blocks));
      ASSERT_EQ(ours.size(), mods::kPictureBytes);
      int exact = 0, near = 0, off = 0;
      for (uint32_t y = 0; y < 512; ++y) {
        for (uint32_t x = 0; x < 512; ++x) {
          const uint8_t* b = &blocks[((y / 4) * 128 + x / 4) * block_bytes];
          const uint8_t* colour = format == 18 ? b : b + 8;
          const int k = (y % 4) * 4 + x % 4;
          const uint32_t indices = colour[4] | colour[5] << 8 | colour[6] << 16 | uint32_t(colour[7]) << 24;
          const uint32_t ci = (indices >> (2 * k)) & 3;
          const bool three = format == 18 && (colour[0] | colour[1] << 8) <= (colour[2] | colour[3] << 8);
          const bool end_colour = ci < 2 || (three && ci == 3);
          bool end_alpha = true;
          if (format == 20) {
            uint64_t bits = 0;
            for (int i = 0; i < 6; ++i) bits |= uint64_t(b[2 + i]) << (8 * i);
            const uint32_t ai = (bits >> (3 * k)) & 7;
            end_alpha = ai < 2 || (b[0] <= b[1] && ai >= 6);
          }
          const size_t at = (size_t{y} * 512 + x) * 4;
          for (int c = 0; c < 4; ++c) {
            const int d = std::abs(int(ours[at + c]) - int(theirs[at + c]));
            const bool end_value = c < 3 ? end_colour : (format == 18 || end_alpha);
            const int allowed = !end_value ? 2 : c < 3 ? 1 : 0;
            if (d == 0) {
              ++exact;
            } else if (d <= allowed) {
              ++near;
            } else if (++off <= 10) {
              ADD_FAILURE() << name << (tiled ? " tiled" : " linear") << " texel (" << x << "," << y
                            << ") channel " << c << ": ours " << int(ours[at + c]) << ", ImageMagick's "
                            << int(theirs[at + c]) << (end_value ? " (an end value)" : "");
            }
          }
        }
      }
      EXPECT_EQ(off, 0) << name << " exact " << exact << " near " << near;
    }
  }
  std::string folder_;
};

TEST_F(DxtPeer, Dxt1MatchesImageMagick) { Compare("dxt1", 18); }
TEST_F(DxtPeer, Dxt5MatchesImageMagick) { Compare("dxt5", 20); }

}  // namespace
