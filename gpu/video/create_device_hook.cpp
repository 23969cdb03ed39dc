// Start-up step: the hooks on the game's own D3D entry points. The game's
// CreateDevice runs as always; the first call also starts the video: the
// window, the device and swap chain, the watchdog and the renderer.
#include <atomic>
#include <cstdlib>
#include <mutex>

#include "gpu/d3d_hooks/d3d_hooks.h"
#include "gpu/renderer/d3d12_debug.h"
#include "gpu/renderer/start_renderer.h"
#include "gpu/renderer/video_device.h"
#include "gpu/shader_cache/shader_hooks.h"
#include "gpu/video/game_video.h"
#include "gpu/video/video_objects.h"
#include "gpu/video/watchdog.h"
#include "gpu/video/window_thread.h"
#include "runtime/log/log.h"
#include "runtime/memory/guest_bytes.h"
#include "runtime/memory/guest_memory.h"
#include "runtime/startup_steps.h"

// Stays 0 until StartVideo has measured the screen, and also when the rate is unknown.
std::atomic<uint32_t> ScreenRefreshHz{0};

namespace {
std::atomic<uint32_t> g_guest_device{0};
std::atomic<uint32_t> g_guest_device_value{0};
// Stored with release and loaded with acquire, so a thread that sees true also sees what the start
// wrote before it.
std::atomic<bool> g_video_ready{false};
std::once_flag g_video_once;
// Read inside the one-time start, so it has an effect only if set before the first CreateDevice.
bool (*g_start_for_tests)() = nullptr;
VideoStep g_failing_step = VideoStep::None;
HRESULT g_simulated_removal = S_OK;

void CreateDeviceHook(PPCContext& ctx, uint8_t* base, PPCFunc* own_body) {
  // Read before the game's body runs, since that body may overwrite the register. It is the guest
  // address where the body leaves the device pointer, in big-endian order.
  const uint32_t device_slot = static_cast<uint32_t>(ctx.r8);
  own_body(ctx, base);
  if (device_slot != 0) g_guest_device.exchange(LoadBE32(GuestToHost(device_slot)));
  Log("host video: CreateDevice -> device %08X", g_guest_device.load());
  // Later callers wait here until the first start has finished.
  std::call_once(g_video_once, [] {
    // A start that returns false is not tried again: later CreateDevice calls skip this and
    // VideoReady stays false.
    const bool ready = g_start_for_tests ? g_start_for_tests() : StartVideo();
    g_video_ready.store(ready, std::memory_order_release);
  });
}

// The game's device-value entry: its own body runs; its answer is kept.
void DeviceValueHook(PPCContext& ctx, uint8_t* base, PPCFunc* own_body) {
  own_body(ctx, base);
  // r3 carries the return value in the PowerPC calling convention, so it is read after the body.
  g_guest_device_value.store(static_cast<uint32_t>(ctx.r3));
}
}  // namespace

bool VideoReady() { return g_video_ready.load(std::memory_order_acquire); }
uint32_t GuestDevice() { return g_guest_device.load(); }
uint32_t GuestDeviceValue() { return g_guest_device_value.load(); }
void SetVideoStartForTests(bool (*start)()) { g_start_for_tests = start; }

// Window and SwapChain failures are acted on in StartVideo; Interface and Device are passed on as
// 1 and 2, and any other step passes 0.
void FailVideoStepForTests(VideoStep step) {
  g_failing_step = step;
  FailVideoDeviceStepForTests(step == VideoStep::Interface ? 1 : step == VideoStep::Device ? 2 : 0);
}

VideoObjects& Video() {
  static VideoObjects* video = new VideoObjects;  // never destroyed: threads use it to the end
  return *video;
}

void CreatePresentSemaphores() {
  VideoObjects& v = Video();
  gfx::Device* device = GetRenderDevice();
  if (!v.swap_chain || !device) return;
  // Adds only what is lacking, one per swap chain texture, so it can be called again when their
  // number grows. A failed creation leaves a shorter list.
  while (v.present_semaphores.size() < v.swap_chain->GetTextureCount()) {
    auto semaphore = device->CreateCommandSemaphore();
    if (!semaphore) return;
    v.present_semaphores.push_back(std::move(semaphore));
  }
}

uint32_t MeasureScreenRate(HWND window) {
  MONITORINFOEXW info{};
  // Windows needs the size to be set, and the larger MONITORINFOEXW size is what makes it fill in
  // szDevice.
  info.cbSize = sizeof(info);
  if (!GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &info)) return 0;
  DEVMODEW mode{};
  mode.dmSize = sizeof(mode);
  if (!EnumDisplaySettingsW(info.szDevice, ENUM_CURRENT_SETTINGS, &mode)) return 0;
  // Windows reports 0 or 1 for the hardware's default rate, which is no real frequency, so both
  // become 0 for unknown.
  return mode.dmDisplayFrequency >= 2 ? mode.dmDisplayFrequency : 0;
}

bool CheckDeviceRemoved(const char* where) {
  gfx::Device* device = GetRenderDevice();
  if (!device || !device->native()) return false;
  // A simulated failure code takes the place of the device's own answer; S_OK brings the real one
  // back.
  const HRESULT reason =
      g_simulated_removal < 0 ? g_simulated_removal : device->native()->GetDeviceRemovedReason();
  if (reason >= 0) return false;
  VideoObjects& v = Video();
  if (v.removal_reported) return true;
  v.removal_reported = true;
  Log("host video: the D3D12 device was removed (reason %08X), seen after %s", static_cast<uint32_t>(reason), where);
  ReportDred(device->native());
  // Written out at once, so the report is not lost if the process ends soon after.
  FlushLog();
  return true;
}

void SimulateDeviceRemovalForTests(HRESULT reason) {
  g_simulated_removal = reason;
  // Lets the next removal be reported again.
  Video().removal_reported = false;
}

// Each step needs the ones before it: the swap chain needs the window and the device's queue. A
// failure returns at once and leaves what was already created in place.
bool StartVideo() {
  VideoObjects& v = Video();
  v.window = g_failing_step == VideoStep::Window ? nullptr : StartWindowThread();
  if (!v.window) {
    Log("host video: could not create the window");
    return false;
  }
  // Has to precede device creation, because D3D12's debug layer applies only to devices created
  // after it is enabled.
  EnableD3d12DebugAids();
  if (!CreateVideoDevice()) return false;
  RouteD3d12Messages(GetRenderDevice()->native());
  v.swap_chain = g_failing_step == VideoStep::SwapChain
                     ? nullptr
                     : GetCommandQueue()->CreateSwapChain(v.window, 3, DXGI_FORMAT_R8G8B8A8_UNORM, 2);
  // Resize has to succeed before the size and texture count are used below.
  if (!v.swap_chain || !v.swap_chain->Resize()) {
    Log("host video: could not create the swap chain");
    return false;
  }
  v.vsync = ParseVsyncMode(std::getenv("VOSK_VSYNC"));
  v.frame_interval_ms = ParseFrameIntervalMs(std::getenv("VOSK_FRAMERATE"));
  v.swap_chain->SetVsync(v.vsync != VsyncMode::Off);
  ScreenRefreshHz.store(MeasureScreenRate(v.window));
  v.acquire_semaphore = GetRenderDevice()->CreateCommandSemaphore();
  CreatePresentSemaphores();
  Log("host video: %s, swap chain %ux%u", GetRenderDevice()->GetAdapterName().c_str(), v.swap_chain->GetWidth(),
      v.swap_chain->GetHeight());
  Log("host video: vsync %s, screen %u Hz", VsyncModeName(v.vsync), ScreenRefreshHz.load());
  // Started last, so neither runs when an earlier step failed.
  StartWatchdog();
  StartRenderer();
  return true;
}

void InstallD3dHooks() {
  // Only the presence of the variable counts, not its value. With no hooks registered the video is
  // never started from here.
  if (std::getenv("VOSK_NOWINDOW") != nullptr) return;
  const GameVideo& game = ThisGameVideo();
  RegisterD3dHook(game.device_entry, &CreateDeviceHook);
  // An entry of 0 means there is nothing to hook for this game.
  if (game.device_value_entry != 0) RegisterD3dHook(game.device_value_entry, &DeviceValueHook);
  RegisterShaderHooks(game.shader_entries);
}
