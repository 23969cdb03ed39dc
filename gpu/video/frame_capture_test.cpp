// Frame captures: the frame list setting, and pictures of the front texture
// written as 1280x720 BMPs.
#include "gpu/video/frame_capture.h"

#include <windows.h>

#include <cstdlib>

#include "gpu/renderer/renderer_state.h"
#include "gpu/renderer/video_device.h"
#include "gpu/targets/flush_commands.h"
#include "gpu/renderer/frame_slots.h"
#include "tests/support/log_capture.h"
#include "tests/support/renderer_fixture.h"
#include "tests/support/run_program.h"

namespace {

// A number must follow each separator directly, so parsing stops at the second comma of "5,,6" and
// at the x of "7,x", keeping what came before. Null and empty text both give an empty list, and a
// trailing separator adds nothing.
TEST(FrameList, DecimalNumbersWithOneSeparatorEach) {
  struct Case {
    const char* text;
    std::vector<uint32_t> frames;
  };
  const Case cases[] = {{nullptr, {}},        {"", {}},           {"2", {2}},          {"10,20", {10, 20}},
                        {"10 20;30", {10, 20, 30}}, {"5,,6", {5}}, {"7,x", {7}}, {"1,2,", {1, 2}}};
  for (const Case& c : cases) EXPECT_EQ(ParseFrameList(c.text), c.frames) << (c.text ? c.text : "null");
}

class FrameCapture : public testkit::RendererFixture {
 protected:
  // The colour is copied as a little-endian word, so its lowest byte is red: 0xFF0080FF becomes
  // the bytes FF 80 00 FF, an opaque orange.
  std::unique_ptr<gfx::Texture> Filled(uint32_t width, uint32_t height, uint32_t rgba) {
    gfx::TextureDesc desc;
    desc.width = width;
    desc.height = height;
    std::unique_ptr<gfx::Texture> t = GetRenderDevice()->CreateTexture(desc);
    std::vector<uint8_t> packed(size_t{width} * height * 4);
    for (size_t i = 0; i < packed.size(); i += 4) std::memcpy(&packed[i], &rgba, 4);
    EXPECT_TRUE(testkit::UploadTexels(*gpu_, *t, 0, packed));
    return t;
  }
  // The slot is looked up anew on each call, after the frame's commands have been begun, so a
  // capture following a flush records into the current list.
  static gfx::CommandList& List() {
    BeginFrameCommands();
    return *Renderer().slots[Renderer().current_slot].list;
  }
};

// Frames 1 and 2 are wanted: the 1280x720 white frame, then a 64x32 orange
// one whose picture is black outside its own part, not white.
TEST_F(FrameCapture, ListedFramesAreSavedAndASmallFrameLeavesTheRestBlack) {
  // Set before the settings are read, and the folder is changed before any save because the
  // picture's path is relative.
  _putenv_s("VOSK_FRAMEDUMP", "1,2");
  testkit::TempFolder folder;
  wchar_t old[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, old);
  SetCurrentDirectoryW(folder.path().c_str());
  ReadFrameCaptureSettings();
  auto white = Filled(1280, 720, 0xFFFFFFFF);
  auto orange = Filled(64, 32, 0xFF0080FF);
  testkit::LogCapture log;
  EXPECT_FALSE(CaptureFrame(List(), white.get(), 1280, 720, 3)) << "not listed";
  EXPECT_FALSE(CaptureFrame(List(), nullptr, 0, 0, 1)) << "no front texture";
  ASSERT_TRUE(CaptureFrame(List(), white.get(), 1280, 720, 1));
  // The copy has to run on the GPU before the readback buffer is read.
  FlushCommands();
  SaveCapturedFrame(1);
  ASSERT_TRUE(CaptureFrame(List(), orange.get(), 64, 32, 2));
  FlushCommands();
  SaveCapturedFrame(2);
  EXPECT_EQ(log.Count("host render: frame 1 saved to userdata/frame_1.bmp"), 1u);
  EXPECT_EQ(log.Count("host render: frame 2 saved to userdata/frame_2.bmp"), 1u);
  const std::string one = testkit::ReadWholeFile(folder.path() / "userdata" / "frame_1.bmp");
  const std::string two = testkit::ReadWholeFile(folder.path() / "userdata" / "frame_2.bmp");
  // Restored ahead of the size assertions, which leave the test when they fail.
  SetCurrentDirectoryW(old);
  _putenv_s("VOSK_FRAMEDUMP", "");
  // 14 bytes of file header, 40 of picture header and 3,686,400 of pixels: 3,686,454 in all.
  ASSERT_EQ(one.size(), 54u + 1280 * 720 * 4);
  ASSERT_EQ(two.size(), one.size());
  // Rows are read top first, without padding: (63, 31) lies at 54 + 4 * (31 * 1280 + 63) = 159026.
  auto pixel = [](const std::string& bmp, uint32_t x, uint32_t y) {
    uint32_t v;
    std::memcpy(&v, bmp.data() + 54 + 4 * (y * 1280 + x), 4);
    return v;
  };
  EXPECT_EQ(pixel(one, 1000, 600), 0xFFFFFFFFu);
  EXPECT_EQ(pixel(two, 10, 10), 0xFFFF8000u) << "red and blue exchanged for the BMP";
  // Frame 1 was white here, so a leftover from it would show.
  EXPECT_EQ(pixel(two, 100, 100), 0u);
  // The last texel inside the 64x32 part, then the first one to its right.
  EXPECT_EQ(pixel(two, 63, 31), 0xFFFF8000u);
  EXPECT_EQ(pixel(two, 64, 0), 0u);
}

}  // namespace
