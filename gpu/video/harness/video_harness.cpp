// The video without a game: starts the window, the device and the renderer
// the way the game's first CreateDevice does, then ends frames that show a
// 1280x720 texture of one colour with a rectangle of another, for the given
// number of seconds (default 6). Exit code 0, or 1 when the video did not start.
//   video_harness SECONDS [MODE]
// MODE plain (default); stall: no frame ends from second 1.5 for 4.5 s;
// close: WM_CLOSE to the window at second 2; resize: the client area becomes
// 1000x600 at second 1; blank: frames without a front texture; prompt: BACK
// held from second 1 on the main menu until the quit prompt opens.
#include <windows.h>

#include <cstdlib>
#include <string>

#include "gpu/renderer/renderer_state.h"
#include "gpu/renderer/video_device.h"
#include "gpu/video/frame_end.h"
#include "gpu/video/renderer_entry.h"
#include "gpu/video/video_objects.h"
#include "runtime/binding/shader_archive.h"
#include "runtime/kernel/time/guest_time.h"
#include "runtime/log/log.h"
#include "runtime/log/process_exit.h"
#include "runtime/startup_steps.h"
#include "services/xam/input/quit_prompt.h"
#include "tests/support/shader_archive_writer.h"

namespace {
// Background and rectangle, as the screenshot test expects them.
constexpr float kBackground[4] = {32 / 255.0f, 96 / 255.0f, 192 / 255.0f, 1};
constexpr float kRectangle[4] = {240 / 255.0f, 128 / 255.0f, 16 / 255.0f, 1};
constexpr gfx::Rect kRect{100, 100, 400, 300};

std::unique_ptr<gfx::Texture> g_front;

gfx::Texture* Front(uint32_t, uint32_t* width, uint32_t* height) {
  *width = 1280;
  *height = 720;
  return g_front.get();
}

bool MakeFront() {
  gfx::Device& device = *GetRenderDevice();
  gfx::TextureDesc desc;
  desc.width = 1280;
  desc.height = 720;
  desc.usage = gfx::kTextureRenderTarget;
  desc.layout = D3D12_RESOURCE_STATE_RENDER_TARGET;
  g_front = device.CreateTexture(desc);
  if (!g_front) return false;
  auto fb = device.CreateFramebuffer({g_front.get()}, nullptr);
  auto list = GetCommandQueue()->CreateCommandList();
  auto fence = device.CreateCommandFence();
  if (!fb || !list || !fence) return false;
  list->BeginCommandList();
  list->SetFramebuffer(fb.get());
  list->ClearColor(0, kBackground);
  list->ClearColor(0, kRectangle, &kRect, 1);
  list->EndCommandList();
  GetCommandQueue()->ExecuteCommandLists({list.get()}, {}, {}, fence.get());
  GetCommandQueue()->WaitForCommandFence(fence.get());
  return true;
}

void SetClientSize(HWND window, int width, int height) {
  RECT outer{}, client{};
  GetWindowRect(window, &outer);
  GetClientRect(window, &client);
  SetWindowPos(window, nullptr, 0, 0, (outer.right - outer.left) - client.right + width,
               (outer.bottom - outer.top) - client.bottom + height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

gfx::Texture* NoFront(uint32_t, uint32_t* width, uint32_t* height) {
  *width = *height = 0;
  return nullptr;
}
}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 6.0;
  const std::string mode = argc > 2 ? argv[2] : "plain";
  if (!ReserveGuestMemory()) return 1;
  InitGpuRegisters();
  static std::string archive = testkit::MakeShaderArchive({});
  ShaderArchive views;
  if (!CheckShaderArchive(reinterpret_cast<const uint8_t*>(archive.data()), archive.size(), &views)) return 1;
  SetShaderArchive(views);
  if (!StartVideo() || !RendererReady() || !MakeFront()) EndProcess(1);
  SetFrontTextureSource(mode == "blank" ? &NoFront : &Front);
  const int64_t start = NowNs();
  const int64_t end = start + static_cast<int64_t>(seconds * 1e9);
  bool acted = false;
  while (NowNs() < end) {
    EndFrame(0);
    Sleep(15);
    const double at = static_cast<double>(NowNs() - start) / 1e9;
    if (acted) continue;
    if (mode == "stall" && at >= 1.5) {
      Log("video harness: stalling");
      Sleep(4500);
      acted = true;
    } else if (mode == "close" && at >= 2.0) {
      PostMessageW(Video().window, WM_CLOSE, 0, 0);
      acted = true;
    } else if (mode == "prompt" && at >= 1.0) {
      // The main menu is drawn every frame while BACK is held.
      QuitPromptMainMenuSeen();
      XINPUT_GAMEPAD pad{};
      pad.buttons = pad_button::kBack;
      QuitPromptFilter(pad);
      if (QuitPromptIsOpen()) {
        Log("video harness: prompt open");
        acted = true;
      }
    } else if (mode == "resize" && at >= 1.0) {
      SetClientSize(Video().window, 1000, 600);
      acted = true;
    }
  }
  Log("video harness: done");
  EndProcess(0);
}
