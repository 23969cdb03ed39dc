/*
 * Checks the BMP writer at three points: header fields at their offsets, a written file read back
 * through a small decoder, and a path that cannot be opened. The decoder shares no code with the
 * writer beyond the format itself and leaves ok false until its checks have passed, so ok is
 * asserted before the pixels are compared. The last test covers the once-per-key log helper
 * through captured log lines.
 */
#include "gpu/bmp_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "gpu/log_once.h"
#include "tests/support/log_capture.h"
#include "tests/support/run_program.h"

namespace {

struct DecodedBmp {
  bool ok = false;
  int32_t width = 0;
  int32_t height = 0;  // as stored (negative = top-down)
  uint16_t bits = 0;
  std::vector<uint32_t> top_down;  // pixels row by row from the top, 0xAARRGGBB
};

// Copies the bytes because fields such as the 4-byte one at offset 2 are not aligned for their
// type. The caller must make sure that at + sizeof v stays within s.
template <typename T>
T Get(const std::string& s, size_t at) {
  T v{};
  std::memcpy(&v, s.data() + at, sizeof v);
  return v;
}

// A small reader of uncompressed 32-bit BMP files, either row order.
DecodedBmp DecodeBmp(const std::string& file) {
  DecodedBmp d;
  if (file.size() < 54 || file[0] != 'B' || file[1] != 'M') return d;
  // The stored size must equal the real one, so a truncated file or one with trailing bytes is
  // refused.
  if (Get<uint32_t>(file, 2) != file.size()) return d;
  const uint32_t data = Get<uint32_t>(file, 10);
  if (Get<uint32_t>(file, 14) != 40 || Get<uint16_t>(file, 26) != 1) return d;
  if (Get<uint32_t>(file, 30) != 0) return d;  // compression
  d.width = Get<int32_t>(file, 18);
  d.height = Get<int32_t>(file, 22);
  d.bits = Get<uint16_t>(file, 28);
  if (d.bits != 32 || d.width <= 0 || d.height == 0) return d;
  const uint32_t rows = static_cast<uint32_t>(d.height < 0 ? -d.height : d.height);
  // Computed in 64 bits so that large dimensions do not wrap past the check. A 3 by 2 picture
  // needs 54 + 24 = 78 bytes.
  if (data + uint64_t{rows} * static_cast<uint32_t>(d.width) * 4 > file.size()) return d;
  const uint64_t width = static_cast<uint64_t>(d.width);
  d.top_down.resize(rows * width);
  for (uint32_t r = 0; r < rows; ++r) {
    // A positive height means the bottom row is stored first: with 2 rows, output row 0 comes from
    // stored row 1.
    const uint32_t stored = d.height < 0 ? r : rows - 1 - r;
    std::memcpy(&d.top_down[r * width], file.data() + data + stored * width * 4, width * 4);
  }
  d.ok = true;
  return d;
}

TEST(BmpWriter, HeaderHasTheLayoutImageToolsRead) {
  const std::vector<uint8_t> h = BmpHeader(3, 2);
  ASSERT_EQ(h.size(), 54u);
  const std::string s(h.begin(), h.end());
  EXPECT_EQ(s.substr(0, 2), "BM");
  EXPECT_EQ(Get<uint32_t>(s, 2), 54u + 3 * 2 * 4);
  EXPECT_EQ(Get<uint32_t>(s, 6), 0u);
  EXPECT_EQ(Get<uint32_t>(s, 10), 54u);
  EXPECT_EQ(Get<uint32_t>(s, 14), 40u);
  EXPECT_EQ(Get<int32_t>(s, 18), 3);
  EXPECT_EQ(Get<int32_t>(s, 22), -2);
  EXPECT_EQ(Get<uint16_t>(s, 26), 1u);
  EXPECT_EQ(Get<uint16_t>(s, 28), 32u);
  for (size_t i = 30; i < 54; ++i) EXPECT_EQ(h[i], 0) << i;
}

TEST(BmpWriter, WrittenFileDecodesTopDownWithItsPixels) {
  testkit::TempFolder folder;
  const std::filesystem::path path = folder.path() / L"picture.bmp";
  const uint32_t pixels[] = {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u,   // top row: blue, green, red
                             0x80FFFFFFu, 0xFF000000u, 0xFF123456u};  // bottom row
  ASSERT_TRUE(WriteBmpFile(path.wstring(), 3, 2, pixels));
  EXPECT_FALSE(std::filesystem::exists(path.wstring() + L".part"));
  const DecodedBmp d = DecodeBmp(testkit::ReadWholeFile(path));
  ASSERT_TRUE(d.ok);
  EXPECT_EQ(d.width, 3);
  EXPECT_EQ(d.height, -2);
  EXPECT_EQ(d.top_down, std::vector<uint32_t>(std::begin(pixels), std::end(pixels)));
  // Blue, green, red, alpha in address order.
  const std::string raw = testkit::ReadWholeFile(path);
  EXPECT_EQ(static_cast<uint8_t>(raw[54]), 0xFF);  // blue of the first pixel
  // Pixels take 4 bytes each, so the third starts 8 bytes in, and red is at offset 2 within it.
  EXPECT_EQ(static_cast<uint8_t>(raw[54 + 8 + 2]), 0xFF);  // red of the third
}

TEST(BmpWriter, UnwritableFolderIsReportedAndLeavesNothing) {
  testkit::TempFolder folder;
  // The "missing" folder is not created, so opening the side file already fails.
  const std::filesystem::path path = folder.path() / L"missing" / L"picture.bmp";
  const uint32_t pixel = 0;
  EXPECT_FALSE(WriteBmpFile(path.wstring(), 1, 1, &pixel));
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(LogOncePerKey, LogsTheFirstTimeOnlyForEachKey) {
  testkit::LogCapture log;
  const uint64_t key = 0x7E57000000000001ull;
  EXPECT_TRUE(LogOncePerKey(key, "test once %u", 7));
  // The key alone decides: the changed argument 8 does not make this a new message.
  EXPECT_FALSE(LogOncePerKey(key, "test once %u", 8));
  EXPECT_TRUE(LogOncePerKey(key + 1, "test once %u", 9));
  EXPECT_EQ(log.Count("test once 7"), 1u);
  EXPECT_EQ(log.Count("test once 8"), 0u);
  EXPECT_EQ(log.Count("test once 9"), 1u);
}

}  // namespace
