// The scaled screen on the renderer's device: the letterboxed picture read
// back from a target texture of the swap chain's size, the quit prompt's
// overlay blended over it, framebuffers per resize generation and the
// refused pipeline.
#include "gpu/screen/scaled_screen.h"

#include <cmath>

#include "gpu/renderer/renderer_state.h"
#include "gpu/renderer/video_device.h"
#include "gpu/targets/flush_commands.h"
#include "services/xam/input/input_devices.h"
#include "services/xam/input/quit_prompt.h"
#include "tests/support/log_capture.h"
#include "tests/support/renderer_fixture.h"

namespace {

// Green is 192 (0xC0), the value SetUp clears with as 192 / 255.0f, so an unblended texel reads
// back as exactly this word.
constexpr uint32_t kGreen = 0xFF00C000;  // A B G R in memory order read as a word
constexpr uint32_t kRed = 0xFF0000FF;
constexpr uint32_t kBlack = 0xFF000000;

// A clock the test moves by hand; no pads, no keys.
class ScriptedDevices final : public InputDevices {
 public:
  uint64_t now = 10000;
  uint64_t TickMs() override { return now; }
  bool ReadPad(uint32_t, XINPUT_GAMEPAD&) override { return false; }
  void SetVibration(uint32_t, uint16_t, uint16_t) override {}
  bool OurWindowInFront() override { return true; }
  bool KeyDown(int) override { return false; }
};

// Every test starts with the screen's state reset and a 1280x720 source picture of known colours,
// so expected texels can be worked out from the placement alone.
class ScaledScreen : public testkit::RendererFixture {
 protected:
  void SetUp() override {
    RendererFixture::SetUp();
    // The pipelines, framebuffers and log lines belong to the first call and outlive a test, so
    // without this reset the counts below would depend on which test ran before.
    ResetScaledScreenForTests();
    source_ = MakeTarget(1280, 720);
    ASSERT_NE(source_, nullptr);
    // Green with a red square at (100, 100) - (200, 200).
    auto fb = GetRenderDevice()->CreateFramebuffer({source_.get()}, nullptr);
    gfx::CommandList* list = FrameCommandList();
    list->SetFramebuffer(fb.get());
    const float green[4] = {0, 192 / 255.0f, 0, 1}, red[4] = {1, 0, 0, 1};
    list->ClearColor(0, green);
    const gfx::Rect square{100, 100, 200, 200};
    // The second clear touches only the square. Its right and bottom edges are exclusive: texel
    // 199 is the last red one and 200 is green again, which the bilinear test relies on.
    list->ClearColor(0, red, &square, 1);
    // The recorded clears use fb, a local that is destroyed when SetUp returns, so they are
    // flushed while it still exists.
    Flush();
  }
  void TearDown() override {
    Flush();
    // devices_ is a member and dies with the fixture, so the pointer handed over in OpenPrompt has
    // to be withdrawn here; tests that never opened the prompt skip this.
    if (devices_set_) SetInputDevices(nullptr);
    ResetScaledScreenForTests();
    RendererFixture::TearDown();
  }
  static std::unique_ptr<gfx::Texture> MakeTarget(uint32_t width, uint32_t height) {
    gfx::TextureDesc d;
    d.width = width;
    d.height = height;
    d.usage = gfx::kTextureRenderTarget;
    d.layout = D3D12_RESOURCE_STATE_RENDER_TARGET;
    return GetRenderDevice()->CreateTexture(d);
  }
  // The target's texels after the scaled screen drew into it.
  std::vector<uint8_t> Draw(gfx::Texture& target, uint32_t generation = 0) {
    // A refusal is recorded without ending the helper, so the target is still read back and the
    // caller's texel checks run too.
    EXPECT_TRUE(DrawScaledScreen(*FrameCommandList(), source_.get(), 1280, 720, target, target.desc().width,
                                 target.desc().height, DXGI_FORMAT_R8G8B8A8_UNORM, generation));
    return Read(target);
  }
  // Opens the prompt by showing the filter Back held down at two moments 1000 ms apart on the
  // scripted clock. The closing assertion returns from this helper only, not from the test that
  // called it.
  void OpenPrompt() {
    SetInputDevices(&devices_);
    devices_set_ = true;
    QuitPromptMainMenuSeen();
    XINPUT_GAMEPAD pad{};
    pad.buttons = pad_button::kBack;
    QuitPromptFilter(pad);
    devices_.now += 1000;
    pad.buttons = pad_button::kBack;
    QuitPromptFilter(pad);
    ASSERT_TRUE(QuitPromptIsOpen());
  }
  // Closes the prompt in three steps 50 ms apart: nothing held, which ends the press of Back, then
  // B down, then B released.
  void ClosePrompt() {
    XINPUT_GAMEPAD pad{};
    devices_.now += 50;
    QuitPromptFilter(pad);
    pad.buttons = pad_button::kB;
    devices_.now += 50;
    QuitPromptFilter(pad);
    pad.buttons = 0;
    devices_.now += 50;
    QuitPromptFilter(pad);
  }

  std::unique_ptr<gfx::Texture> source_;
  ScriptedDevices devices_;
  bool devices_set_ = false;
};

TEST_F(ScaledScreen, LetterboxedPictureOnBlack) {
  // x, y, w and h are the picture's expected rectangle. For 1000x1000 the scale is 1000 / 1280 =
  // 0.78125, the height 562.5 rounds to 563, and (1000 - 563) / 2 gives 218 rows above and 219
  // below.
  struct Case {
    uint32_t width, height;
    int32_t x, y, w, h;
  } cases[] = {{1920, 1200, 0, 60, 1920, 1080}, {1000, 1000, 0, 218, 1000, 563}};
  testkit::LogCapture log;
  // Swap-chain textures live until a resize, which changes the generation.
  std::vector<std::unique_ptr<gfx::Texture>> targets;
  for (const Case& c : cases) {
    targets.push_back(MakeTarget(c.width, c.height));
    ASSERT_NE(targets.back(), nullptr);
    const std::vector<uint8_t> t = Draw(*targets.back());
    ASSERT_EQ(t.size(), size_t{c.width} * c.height * 4);
    // The last column and row inside the picture; one row further down must already be black.
    const uint32_t right = static_cast<uint32_t>(c.x + c.w - 1), bottom = static_cast<uint32_t>(c.y + c.h - 1);
    EXPECT_EQ(testkit::TexelAt(t, c.width, 0, c.y - 1), kBlack) << c.width;
    EXPECT_EQ(testkit::TexelAt(t, c.width, 0, c.y), kGreen) << c.width;
    EXPECT_EQ(testkit::TexelAt(t, c.width, right, bottom), kGreen) << c.width;
    EXPECT_EQ(testkit::TexelAt(t, c.width, right, bottom + 1), kBlack) << c.width;
    EXPECT_EQ(testkit::TexelAt(t, c.width, c.width / 2, 0), kBlack) << c.width;
    // The red square scaled: its middle is red, well outside it green.
    const float s = static_cast<float>(c.w) / 1280.0f;
    // 150 is the square's centre in source texels: at scale 1.5 that is column 225 and row 60 +
    // 225 = 285.
    EXPECT_EQ(testkit::TexelAt(t, c.width, static_cast<uint32_t>(150 * s), c.y + static_cast<uint32_t>(150 * s)),
              kRed);
    EXPECT_EQ(testkit::TexelAt(t, c.width, static_cast<uint32_t>(300 * s), c.y + static_cast<uint32_t>(150 * s)),
              kGreen);
  }
  // Two targets of different sizes were drawn, yet the setup is announced once.
  EXPECT_EQ(log.Count("host render: scaled screen ready"), 1u);
}

// Halfway between a red and a green texel the picture blends the two.
TEST_F(ScaledScreen, TexelsAreBlendedBilinearly) {
  // Pixel 399 has its centre at 399.5 / 2 = 199.75 source units, and texel centres sit at halves,
  // hence 199.25. Row 300 falls near source row 150, deep inside the square, so only the
  // horizontal blend shows.
  auto target = MakeTarget(2560, 1440);  // s = 2: pixel 2x + 1 lies between texels x and x + 1
  const std::vector<uint8_t> t = Draw(*target);
  // Texel 199 is red, 200 green; pixel 399 samples at 199.25, pixel 400 at 199.75.
  const uint32_t a = testkit::TexelAt(t, 2560, 399, 300), b = testkit::TexelAt(t, 2560, 400, 300);
  EXPECT_NEAR(static_cast<int>(a & 0xFF), 191, 2) << std::hex << a;        // 0.75 red
  EXPECT_NEAR(static_cast<int>(b & 0xFF), 64, 2) << std::hex << b;         // 0.25 red
  EXPECT_NEAR(static_cast<int>(b >> 8 & 0xFF), 144, 2) << std::hex << b;   // 0.75 of 192 green
  // Pixel 0 samples at -0.25, outside the source; a black border there would darken the corner.
  EXPECT_EQ(testkit::TexelAt(t, 2560, 0, 0), kGreen) << "clamped at the edge";
  EXPECT_EQ(testkit::TexelAt(t, 2560, 2559, 1439), kGreen) << "clamped at the edge";
}

TEST_F(ScaledScreen, PromptOverlayOverThePictureAtEqualSizes) {
  OpenPrompt();
  auto target = MakeTarget(1280, 720);
  const std::vector<uint8_t> t = Draw(*target);
  uint32_t w = 0, h = 0;
  const uint8_t* picture = QuitPromptOverlay(&w, &h);
  // At scale 1 the box is centred at (1280 - 640) / 2 = 320 and (720 - 200) / 2 = 260, so it spans
  // columns 320 to 959 and rows 260 to 459. The probes below sit just outside each edge.
  ASSERT_EQ(w, 640u);
  ASSERT_EQ(h, 200u);
  // Outside the box the picture is the source, unscaled.
  EXPECT_EQ(testkit::TexelAt(t, 1280, 319, 300), kGreen);
  EXPECT_EQ(testkit::TexelAt(t, 1280, 960, 300), kGreen);
  EXPECT_EQ(testkit::TexelAt(t, 1280, 600, 259), kGreen);
  EXPECT_EQ(testkit::TexelAt(t, 1280, 600, 460), kGreen);
  EXPECT_EQ(testkit::TexelAt(t, 1280, 150, 150), kRed);
  // Inside it, the overlay's texel blended over green by its alpha.
  uint32_t checked = 0;
  // Steps of 37 and 53 give 6 rows by 13 columns, 78 samples spread over the box.
  for (uint32_t y = 0; y < 200; y += 37) {
    for (uint32_t x = 0; x < 640; x += 53) {
      const uint8_t* o = picture + (size_t{y} * 640 + x) * 4;
      const float alpha = o[3] / 255.0f;
      const uint32_t got = testkit::TexelAt(t, 1280, 320 + x, 260 + y);
      const float dst[3] = {0, 192, 0};
      for (uint32_t c = 0; c < 3; ++c) {
        // The overlay's colour is not premultiplied: it is weighted by its own alpha here, over a
        // background that is green everywhere under the box.
        const float want = o[c] * alpha + dst[c] * (1 - alpha);
        EXPECT_NEAR(static_cast<float>(got >> (8 * c) & 0xFF), want, 2.0f) << x << "," << y << " channel " << c;
      }
      ++checked;
    }
  }
  EXPECT_GT(checked, 50u);
  ClosePrompt();
  EXPECT_FALSE(QuitPromptIsOpen());
  const std::vector<uint8_t> closed = Draw(*target);
  EXPECT_EQ(testkit::TexelAt(closed, 1280, 640, 360), kGreen) << "no overlay once closed";
}

TEST_F(ScaledScreen, NewGenerationRebuildsTheFramebuffers) {
  // Same size but distinct textures, so each needs its own framebuffer, and drawing a again must
  // reuse the first.
  auto a = MakeTarget(1000, 600), b = MakeTarget(1000, 600);
  Draw(*a, 0);
  Draw(*b, 0);
  Draw(*a, 0);
  EXPECT_EQ(ScaledScreenFramebuffers(), 2u);
  // The new generation drops both old framebuffers and makes one for a alone.
  Draw(*a, 1);
  EXPECT_EQ(ScaledScreenFramebuffers(), 1u);
}

TEST_F(ScaledScreen, RefusedPipelineLeavesTheCopyToTheCaller) {
  ResetScaledScreenForTests(true);
  testkit::LogCapture log;
  auto target = MakeTarget(1920, 1200);
  EXPECT_FALSE(DrawScaledScreen(*FrameCommandList(), source_.get(), 1280, 720, *target, 1920, 1200,
                                DXGI_FORMAT_R8G8B8A8_UNORM, 0));
  // Asking again must fail the same way without repeating the log line.
  EXPECT_FALSE(DrawScaledScreen(*FrameCommandList(), source_.get(), 1280, 720, *target, 1920, 1200,
                                DXGI_FORMAT_R8G8B8A8_UNORM, 0));
  EXPECT_EQ(log.Count("host render: scaled screen not available, the frame is copied as it is"), 1u);
}

TEST_F(ScaledScreen, NothingToDrawAnswersFalse) {
  auto target = MakeTarget(64, 64);
  gfx::CommandList& list = *FrameCommandList();
  EXPECT_FALSE(DrawScaledScreen(list, nullptr, 1280, 720, *target, 64, 64, DXGI_FORMAT_R8G8B8A8_UNORM, 0));
  // PlaceScreen divides by the source size, so an empty one has to be turned away before it.
  EXPECT_FALSE(DrawScaledScreen(list, source_.get(), 0, 720, *target, 64, 64, DXGI_FORMAT_R8G8B8A8_UNORM, 0));
  EXPECT_FALSE(DrawScaledScreen(list, source_.get(), 1280, 720, *target, 0, 64, DXGI_FORMAT_R8G8B8A8_UNORM, 0));
}

}  // namespace
