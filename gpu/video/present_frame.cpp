/*
 * Ends a guest frame: fits the swap chain to the window, chooses vsync, copies or draws the front
 * texture into the acquired image, then closes and submits the list with the slot's fence. With or
 * without an image, the slot is marked in flight and LastPresentNs is stamped, so the watchdog
 * does not take frames without a picture for a stall. The statistics are advanced last, by frames
 * and not by a timer. The counters are plain variables and rely on one presenting thread.
 */
#include "gpu/video/present_frame.h"

#include <algorithm>
#include <chrono>
#include <cwchar>

#include "gpu/renderer/video_device.h"
#include "gpu/screen/scaled_screen.h"
#include "gpu/video/game_video.h"
#include "gpu/video/guest_heap_report.h"
#include "gpu/video/video_objects.h"
#include "gpu/video/watchdog.h"
#include "runtime/kernel/time/guest_time.h"
#include "runtime/log/log.h"
#include "services/xam/input/quit_prompt.h"

std::atomic<uint32_t> UnsyncedFrames{0};

namespace {
uint32_t g_generation = 0;
AdaptiveVsync g_adaptive;
uint32_t g_frames_this_second = 0;
uint32_t g_seconds = 0;
int64_t g_second_start = 0;
bool g_second_started = false;
uint32_t g_frames_counted = 0;

int64_t SteadyNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void FollowWindowSize(gfx::SwapChain& chain) {
  if (!chain.NeedsResize()) return;
  // Both frame slots have to finish first, because a list still running on the GPU may be writing
  // to the textures that the resize replaces.
  WaitFrameFence(0);
  WaitFrameFence(1);
  chain.Resize();
  ++g_generation;
  Log("host video: swap chain %ux%u", chain.GetWidth(), chain.GetHeight());
}

void ApplyVsync(VideoObjects& v) {
  gfx::SwapChain& chain = *v.swap_chain;
  // The wait is capped at 100 ms, so a swap chain that does not signal delays the frame but cannot
  // hang it here.
  if (chain.waitable()) WaitForSingleObject(chain.waitable(), 100);
  if (v.vsync == VsyncMode::On) {
    chain.SetVsync(true);
  } else if (v.vsync == VsyncMode::Adaptive) {
    // The step updates late before it is read below, so the counter takes exactly the frames for
    // which the step answered false.
    chain.SetVsync(AdaptiveVsyncStep(g_adaptive, NowNs(), ScreenRefreshHz.load(), v.frame_interval_ms));
    if (g_adaptive.late) UnsyncedFrames.fetch_add(1);
  }
}

// The front texture copied to the top left of the swap-chain texture.
void CopyFront(gfx::CommandList& list, gfx::Texture& front, uint32_t width, uint32_t height, gfx::Texture& target,
               const gfx::SwapChain& chain) {
  list.Barriers(gfx::Stage::Copy, {},
                {{&front, D3D12_RESOURCE_STATE_COPY_SOURCE}, {&target, D3D12_RESOURCE_STATE_COPY_DEST}});
  // A region copy does not scale and must fit both textures, so the smaller extent wins: a
  // 1280x720 front on a 1000x600 chain shows its top left 1000x600.
  const gfx::Box box{0, 0, 0, std::min(width, chain.GetWidth()), std::min(height, chain.GetHeight()), 1};
  list.CopyTextureRegion(gfx::CopyLocation::Of(&target), 0, 0, 0, gfx::CopyLocation::Of(&front), &box);
}

void CountFrame(VideoObjects& v) {
  ++g_frames_counted;
  ++g_frames_this_second;
  const int64_t now = SteadyNs();
  // The first frame starts the clock; the difference below is then 0 and nothing is reported yet.
  if (!g_second_started) {
    g_second_started = true;
    g_second_start = now;
  }
  if (now - g_second_start < 1000000000LL) return;
  wchar_t title[96];
  std::swprintf(title, 96, ThisGameVideo().fps_title, static_cast<int>(g_frames_this_second));
  if (v.window) SetWindowTextW(v.window, title);
  // Measured again each time, so a window moved to another monitor soon gives the adaptive step
  // its new rate.
  if (v.window) ScreenRefreshHz.store(MeasureScreenRate(v.window));
  ++g_seconds;
  if (g_seconds % 5 == 0) {
    if (v.vsync == VsyncMode::Adaptive) {
      // The exchange empties the counter, so the next line covers only the frames after this one.
      Log("host video: %d frames presented in the last second; %u in the last 5 s without waiting for the screen",
          static_cast<int>(g_frames_this_second), UnsyncedFrames.exchange(0));
    } else {
      Log("host video: %d frames presented in the last second", static_cast<int>(g_frames_this_second));
    }
  }
  if (g_seconds % 30 == 0) ReportGuestHeaps("every 30 s");
  g_frames_this_second = 0;
  // Restarting from now, instead of adding one second, keeps a long gap from being followed by a
  // burst of reports.
  g_second_start = now;
}
}  // namespace

uint32_t SwapChainGeneration() { return g_generation; }
uint32_t PresentedFramesCounted() { return g_frames_counted; }

void PresentFrame(gfx::CommandList& list, gfx::Texture* front, uint32_t width, uint32_t height, uint32_t slot) {
  VideoObjects& v = Video();
  gfx::CommandQueue& queue = *GetCommandQueue();
  gfx::SwapChain* chain = v.swap_chain.get();
  if (chain) FollowWindowSize(*chain);
  const bool can_show = front != nullptr && chain != nullptr && !chain->IsEmpty();
  if (can_show && v.vsync != VsyncMode::Off) ApplyVsync(v);
  uint32_t index = 0;
  if (can_show && chain->AcquireTexture(v.acquire_semaphore.get(), &index)) {
    CreatePresentSemaphores();
    gfx::Texture* target = chain->GetTexture(index);
    // Equal sizes are copied; other sizes, and any frame with the quit
    // prompt open, are drawn scaled unless the scaled screen is unavailable.
    const bool same_size = chain->GetWidth() == width && chain->GetHeight() == height;
    if ((same_size && !QuitPromptIsOpen()) ||
        !DrawScaledScreen(list, front, width, height, *target, chain->GetWidth(), chain->GetHeight(),
                          DXGI_FORMAT_R8G8B8A8_UNORM, g_generation))
      CopyFront(list, *front, width, height, *target, *chain);
    // The texture must be in the present state before Present, so this is the last barrier
    // recorded before the list closes.
    list.Barriers(gfx::Stage::Graphics, {}, {{target, D3D12_RESOURCE_STATE_PRESENT}});
    list.EndCommandList();
    gfx::Semaphore* presented = index < v.present_semaphores.size() ? v.present_semaphores[index].get() : nullptr;
    queue.ExecuteCommandLists({&list}, {v.acquire_semaphore.get()}, {presented}, FrameSlotFence(slot));
    SetFrameInFlight(slot);
    chain->Present(index, {presented});
  } else {
    list.EndCommandList();
    // The fence goes along here too: a later wait on this slot depends on it even though nothing
    // is shown.
    queue.ExecuteCommandLists({&list}, {}, {}, FrameSlotFence(slot));
    SetFrameInFlight(slot);
  }
  CheckDeviceRemoved("a frame");
  LastPresentNs.exchange(NowNs());
  CountFrame(v);
}
