// Resolve dumps: texels decoded by host format, the statistics line, the
// size setting, and the picture written at frame end.
#include "gpu/targets/resolve_dump.h"

#include <windows.h>

#include <cstring>
#include <limits>

#include "gpu/renderer/video_device.h"
#include "gpu/targets/resolve_targets.h"
#include "tests/support/log_capture.h"
#include "tests/support/renderer_fixture.h"
#include "tests/support/run_program.h"

namespace {

// The same bytes pass through the decoder and the log line, so a change of channel order or number
// format in either fails here. A byte of 128 stays 0x80 in the picture and prints as 128 / 255 =
// 0.502 in the statistics.
TEST(ResolveDumpDecode, EightBitTexelsGiveTheFrameLogLine) {
  // Two texels of (255, 128, 0, 255): orange.
  const uint8_t texels[] = {255, 128, 0, 255, 255, 128, 0, 255};
  const ResolveDumpPicture p = DecodeResolveDump(texels, HostFormat::R8G8B8A8_UNORM, 2, 1, 2);
  EXPECT_EQ(p.pixels[0], 0xFFFF8000u);
  EXPECT_EQ(ResolveDumpLine(0, 0x1000, 2, 1, HostFormat::R8G8B8A8_UNORM, p),
            "framelog resolve #0 at 00001000 2x1 host format 28: avg 1.000 0.502 0.000 1.000, min 1.000 0.502 "
            "0.000 1.000, max 1.000 0.502 0.000 1.000, 0 NaNs");
}

// One texel is decoded per case, so the channel sums equal the decoded values and no averaging
// hides an error.
TEST(ResolveDumpDecode, FormatsAndNaNs) {
  struct Case {
    HostFormat format;
    std::vector<uint8_t> texel;
    float expected[4];
  };
  const uint16_t halves[4] = {0x3C00, 0x3800, 0xC000, 0x0001};  // 1, 0.5, -2, the smallest denormal
  std::vector<uint8_t> half_texel(8);
  std::memcpy(half_texel.data(), halves, 8);
  const float two[2] = {0.25f, 3.0f};
  std::vector<uint8_t> two_floats(8);
  std::memcpy(two_floats.data(), two, 8);
  const uint16_t unorm[4] = {65535, 0, 32768, 65535};
  std::vector<uint8_t> unorm_texel(8);
  std::memcpy(unorm_texel.data(), unorm, 8);
  // Channels a format lacks are expected as 0 and a missing alpha as 1, while R32_FLOAT repeats
  // its value in red, green and blue. The byte lists are little-endian: 00 00 80 3E is 0x3E800000,
  // which is 0.25. BC1_UNORM stands for a format the decoder does not read and must give opaque
  // black.
  const Case cases[] = {
      {HostFormat::R16G16B16A16_FLOAT, half_texel, {1, 0.5f, -2, 5.9604645e-8f}},
      {HostFormat::R32G32_FLOAT, two_floats, {0.25f, 3, 0, 1}},
      {HostFormat::R16G16B16A16_UNORM, unorm_texel, {1, 0, 32768 / 65535.0f, 1}},
      {HostFormat::R16G16_FLOAT, {0x00, 0x3C, 0x00, 0x38}, {1, 0.5f, 0, 1}},
      {HostFormat::R32_FLOAT, {0x00, 0x00, 0x80, 0x3E}, {0.25f, 0.25f, 0.25f, 1}},
      {HostFormat::BC1_UNORM, {1, 2, 3, 4}, {0, 0, 0, 1}},
  };
  for (const Case& c : cases) {
    const ResolveDumpPicture p = DecodeResolveDump(c.texel.data(), c.format, 1, 1, 1);
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(p.sum[i], c.expected[i]) << static_cast<int>(c.format) << " " << i;
  }
  const float nan = std::numeric_limits<float>::quiet_NaN();
  uint8_t nan_texel[4];
  std::memcpy(nan_texel, &nan, 4);
  // The single NaN is repeated into three colour channels, hence a count of 3 for one texel; alpha
  // stays 1.
  const ResolveDumpPicture p = DecodeResolveDump(nan_texel, HostFormat::R32_FLOAT, 1, 1, 1);
  EXPECT_EQ(p.nans, 3u);
  EXPECT_EQ(p.pixels[0], 0xFF000000u) << "NaN channels give 0";
}

TEST(ResolveDumpDecode, RowLengthSkipsThePadding) {
  // Rows are 64 texels apart but only 2 belong to the picture. The decoded pixels are packed
  // without padding, so row 1, texel 0 lands at index 1 * 2 + 0 = 2.
  std::vector<uint8_t> texels(2 * 64 * 4, 0);
  texels[64 * 4] = 255;  // row 1, texel 0: red
  const ResolveDumpPicture p = DecodeResolveDump(texels.data(), HostFormat::R8G8B8A8_UNORM, 2, 2, 64);
  EXPECT_EQ(p.pixels[2], 0xFFFF0000u);
  EXPECT_EQ(p.pixels[1], 0xFF000000u);
}

TEST(ResolveDumpSize, ParsesWidthByHeight) {
  struct Case {
    const char* text;
    uint32_t expected;
  };
  // Zero doubles as the refusal value, so trailing text, a missing side, a zero side and a side of
  // 20000 must all end there.
  const Case cases[] = {{"64x64", 64u << 16 | 64}, {"1280x720", 720u << 16 | 1280}, {nullptr, 0}, {"", 0},
                        {"64", 0},              {"64x", 0},                     {"x64", 0},   {"64x64junk", 0},
                        {"0x64", 0},            {"20000x10", 0}};
  for (const Case& c : cases) EXPECT_EQ(ParseDumpResolveSize(c.text), c.expected) << (c.text ? c.text : "null");
}

class ResolveDumpFile : public testkit::RendererFixture {};

TEST_F(ResolveDumpFile, QueuedDumpIsLoggedAndWrittenAtFrameEnd) {
  testkit::TempFolder folder;
  wchar_t old[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, old);
  // The dump is written to a relative path, so the working directory decides where it lands; it is
  // put back before the size assertion, which would leave the test on failure.
  SetCurrentDirectoryW(folder.path().c_str());
  ResolveDump d;
  // Two rows of 64 four-byte texels: 64 * 4 = 256 bytes is the smallest row pitch a D3D12 texture
  // copy allows, although the picture is 2 wide.
  d.buffer = GetRenderDevice()->CreateBuffer(64 * 2 * 4, gfx::HeapKind::Readback);
  ASSERT_NE(d.buffer, nullptr);
  auto* texels = static_cast<uint8_t*>(d.buffer->MapBuffer());
  ASSERT_NE(texels, nullptr);
  for (int i = 0; i < 64 * 2; ++i) std::memcpy(texels + 4 * i, "\xFF\x80\x00\xFF", 4);
  d.buffer->UnmapBuffer();
  d.host_format = HostFormat::R8G8B8A8_UNORM;
  d.width = 2;
  d.height = 2;
  d.row_length = 64;
  d.address = 0x00ABC000;
  d.number = 3;
  Resolves().dumps.push_back(std::move(d));
  testkit::LogCapture log;
  WriteResolveDumps(2);
  EXPECT_EQ(log.Count("framelog resolve #3 at 00ABC000 2x2 host format 28: avg 1.000 0.502 0.000 1.000"), 1u);
  EXPECT_TRUE(Resolves().dumps.empty());
  const std::string bmp = testkit::ReadWholeFile(folder.path() / "userdata" / "resolve_2_003_00ABC000.bmp");
  SetCurrentDirectoryW(old);
  // The headers take 14 + 40 = 54 bytes, and 2x2 pixels of 4 bytes add 16.
  ASSERT_EQ(bmp.size(), 54u + 16);
  EXPECT_EQ(static_cast<uint8_t>(bmp[54]), 0x00);  // blue
  EXPECT_EQ(static_cast<uint8_t>(bmp[55]), 0x80);  // green
  EXPECT_EQ(static_cast<uint8_t>(bmp[56]), 0xFF);  // red
}

}  // namespace
