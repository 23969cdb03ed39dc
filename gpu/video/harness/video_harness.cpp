// The video without a game: starts the window, the device and the renderer
// the way the game's first CreateDevice does, then ends frames that show a
// 1280x720 texture of one colour with a rectangle of another, for the given
// number of seconds (default 6). Exit code 0, or 1 when the video did not start.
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
}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 6.0;
  if (!ReserveGuestMemory()) return 1;
  InitGpuRegisters();
  static std::string archive = testkit::MakeShaderArchive({});
  ShaderArchive views;
  if (!CheckShaderArchive(reinterpret_cast<const uint8_t*>(archive.data()), archive.size(), &views)) return 1;
  SetShaderArchive(views);
  if (!StartVideo() || !RendererReady() || !MakeFront()) EndProcess(1);
  SetFrontTextureSource(&Front);
  const int64_t end = NowNs() + static_cast<int64_t>(seconds * 1e9);
  while (NowNs() < end) {
    EndFrame(0);
    Sleep(15);
  }
  Log("video harness: done");
  EndProcess(0);
}
