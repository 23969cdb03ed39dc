// The swap chain of a real window: its textures are cleared, read back and
// presented; it follows the window's size and reports a minimised window.
#include <gtest/gtest.h>

#include "gpu/gfx/device.h"
#include "tests/support/gpu_readback.h"

namespace {

// Width and height are those of the client area, since the swap chain takes its size from there;
// AdjustWindowRect adds the frame around it.
HWND MakeWindow(int width, int height) {
  static const wchar_t* kClass = L"GvSwapChainTest";
  // A static initializer registers the class once per process, as registering the same name again
  // for the next test would fail.
  static bool registered = [] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kClass;
    return RegisterClassW(&wc) != 0;
  }();
  if (!registered) return nullptr;
  RECT r{0, 0, width, height};
  AdjustWindowRect(&r, WS_OVERLAPPEDWINDOW, FALSE);
  HWND w = CreateWindowExW(0, kClass, L"swap chain test", WS_OVERLAPPEDWINDOW, 0, 0, r.right - r.left,
                           r.bottom - r.top, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  // Shows the window without taking the focus from whatever is active.
  if (w) ShowWindow(w, SW_SHOWNOACTIVATE);
  return w;
}

// Measures the frame as outer size minus client size. If a 320x200 client sits in a 336x239
// window, the extras are 16 and 39, so asking for 400x240 sets the window to 416x279.
void SetClientSize(HWND w, int width, int height) {
  RECT window{}, client{};
  GetWindowRect(w, &window);
  GetClientRect(w, &client);
  const int extra_w = (window.right - window.left) - client.right;
  const int extra_h = (window.bottom - window.top) - client.bottom;
  SetWindowPos(w, nullptr, 0, 0, width + extra_w, height + extra_h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Handles what is already queued and returns without waiting for more, so size and show changes
// take effect before the next check.
void Pump() {
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
}

// Gives each test a fresh 320x200 window and a three-buffer chain, while the device and queue come
// from the shared test GPU.
class SwapChainTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(testkit::TestGpu().device, nullptr);
    window_ = MakeWindow(320, 200);
    ASSERT_NE(window_, nullptr);
    Pump();
    chain_ = testkit::TestGpu().queue->CreateSwapChain(window_, 3, DXGI_FORMAT_R8G8B8A8_UNORM, 2);
    ASSERT_NE(chain_, nullptr);
  }
  void TearDown() override {
    // The chain goes before the window it presents to. GoogleTest runs TearDown even when SetUp
    // fails an assertion, so either may be null.
    chain_.reset();
    if (window_) DestroyWindow(window_);
  }
  // Clears the acquired texture, reads it back and presents it.
  uint32_t ClearReadAndPresent(const float colour[4]) {
    testkit::GpuContext& gpu = testkit::TestGpu();
    auto acquired = gpu.device->CreateCommandSemaphore();
    // An index outside the chain: if acquiring fails without setting it, GetTexture returns null
    // and the function stops with 0.
    uint32_t index = 99;
    EXPECT_TRUE(chain_->AcquireTexture(acquired.get(), &index));
    gfx::Texture* t = chain_->GetTexture(index);
    if (!t) return 0;
    auto fb = gpu.device->CreateFramebuffer({t}, nullptr);
    gpu.Begin();
    gpu.list->Barriers(gfx::Stage::Graphics, {}, {{t, D3D12_RESOURCE_STATE_RENDER_TARGET}});
    gpu.list->SetFramebuffer(fb.get());
    gpu.list->ClearColor(0, colour);
    gpu.list->EndCommandList();
    gpu.queue->ExecuteCommandLists({gpu.list.get()}, {acquired.get()}, {}, gpu.fence.get());
    // The host waits for the clear to finish before reading the texels back.
    gpu.queue->WaitForCommandFence(gpu.fence.get());
    const auto texels = testkit::ReadTexels(gpu, *t, 0);
    gpu.Begin();
    // A back buffer must be in the present state when it is presented, so it is moved back after
    // the readback.
    gpu.list->Barriers(gfx::Stage::Graphics, {}, {{t, D3D12_RESOURCE_STATE_PRESENT}});
    gpu.Submit();
    EXPECT_TRUE(chain_->Present(index));
    // Samples the middle texel, (160, 100) at the starting size, well away from the edges.
    return testkit::TexelAt(texels, chain_->GetWidth(), chain_->GetWidth() / 2, chain_->GetHeight() / 2);
  }
  HWND window_ = nullptr;
  std::unique_ptr<gfx::SwapChain> chain_;
};

TEST_F(SwapChainTest, TexturesOfTheClientSizeArePresented) {
  EXPECT_EQ(chain_->GetTextureCount(), 3u);
  EXPECT_EQ(chain_->GetWidth(), 320u);
  EXPECT_EQ(chain_->GetHeight(), 200u);
  EXPECT_FALSE(chain_->IsEmpty());
  EXPECT_FALSE(chain_->NeedsResize());
  EXPECT_NE(chain_->waitable(), nullptr);
  for (uint32_t i = 0; i < 3; ++i) {
    ASSERT_NE(chain_->GetTexture(i), nullptr);
    EXPECT_EQ(chain_->GetTexture(i)->layout(), D3D12_RESOURCE_STATE_PRESENT);
  }
  // Valid indices are 0 to 2, so 3 checks the bound.
  EXPECT_EQ(chain_->GetTexture(3), nullptr);
  const float red[4] = {1, 0, 0, 1}, blue[4] = {0, 0, 1, 1};
  // Red is the lowest byte of a texel and alpha the highest, so opaque red reads 0xFF0000FF and
  // opaque blue 0xFFFF0000.
  EXPECT_EQ(ClearReadAndPresent(red), 0xFF0000FFu);
  // The first frame went through the tearing path; this one covers sync interval 1.
  chain_->SetVsync(true);
  EXPECT_EQ(ClearReadAndPresent(blue), 0xFFFF0000u);
}

TEST_F(SwapChainTest, FollowsTheWindowSize) {
  SetClientSize(window_, 400, 240);
  Pump();
  EXPECT_TRUE(chain_->NeedsResize());
  // No frame has been drawn yet, so nothing else holds the old buffers and the resize can release
  // them.
  EXPECT_TRUE(chain_->Resize());
  EXPECT_EQ(chain_->GetWidth(), 400u);
  EXPECT_EQ(chain_->GetHeight(), 240u);
  EXPECT_FALSE(chain_->NeedsResize());
  ASSERT_NE(chain_->GetTexture(0), nullptr);
  // Checks that the textures were wrapped again with the new size, not just that the chain's own
  // numbers changed.
  EXPECT_EQ(chain_->GetTexture(0)->desc().width, 400u);
  const float green[4] = {0, 1, 0, 1};
  EXPECT_EQ(ClearReadAndPresent(green), 0xFF00FF00u);
}

TEST_F(SwapChainTest, MinimisedWindowLeavesItEmpty) {
  ShowWindow(window_, SW_MINIMIZE);
  Pump();
  RECT client{};
  GetClientRect(window_, &client);
  // The rest relies on minimising giving an empty client area, so the test is skipped where that
  // doesn't happen.
  if (client.right != 0 || client.bottom != 0) GTEST_SKIP() << "minimised window keeps its client area here";
  EXPECT_TRUE(chain_->NeedsResize());
  // False is the expected answer at zero size, not an error.
  EXPECT_FALSE(chain_->Resize());
  EXPECT_TRUE(chain_->IsEmpty());
  ShowWindow(window_, SW_RESTORE);
  Pump();
  // Works because the zero-size call kept the chain, leaving it ready to be resized once the
  // window is restored.
  EXPECT_TRUE(chain_->Resize());
  EXPECT_FALSE(chain_->IsEmpty());
}

}  // namespace
