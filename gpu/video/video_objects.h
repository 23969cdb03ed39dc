// The video objects the device start makes beside the device and queue
// (gpu/renderer/video_device.h): the window, its swap chain with the acquire
// and present semaphores, and the settings read at the start. Used by the
// "gpu" thread after the start; never destroyed.
#pragma once
#include <windows.h>

#include <atomic>
#include <memory>
#include <vector>

#include "gpu/gfx/device.h"
#include "gpu/video/video_settings.h"

struct VideoObjects {
  HWND window = nullptr;
  std::unique_ptr<gfx::SwapChain> swap_chain;
  std::unique_ptr<gfx::Semaphore> acquire_semaphore;
  std::vector<std::unique_ptr<gfx::Semaphore>> present_semaphores;
  VsyncMode vsync = VsyncMode::Off;
  double frame_interval_ms = 1000.0 / 60.0;
  bool removal_reported = false;
};

VideoObjects& Video();

// The whole start succeeded (stored last).
bool VideoReady();
// The game's D3D device (from CreateDevice's r8 word) and the answer of its
// device-value entry, as last seen; 0 before.
uint32_t GuestDevice();
uint32_t GuestDeviceValue();
extern std::atomic<uint32_t> ScreenRefreshHz;  // 0 when the rate cannot be read

// One present semaphore per swap-chain texture.
void CreatePresentSemaphores();
// The display frequency of the monitor nearest the window; 0 below 2 Hz or
// when it cannot be read.
uint32_t MeasureScreenRate(HWND window);
// Reports a removed device once ("seen after %s"); answers whether it is removed.
bool CheckDeviceRemoved(const char* where);
// Tests: the device answers as removed with this reason (a failure code)
// and the report may be written again; S_OK returns to the device's answer.
void SimulateDeviceRemovalForTests(HRESULT reason);

// The device start of the first CreateDevice (window, device, swap chain,
// settings, watchdog, renderer); answers whether all of it succeeded.
bool StartVideo();
// Tests: replaces StartVideo for the device hook (null: the real one).
void SetVideoStartForTests(bool (*start)());
// Tests: makes one step of StartVideo fail as if the system refused it.
enum class VideoStep { None, Window, Interface, Device, SwapChain };
void FailVideoStepForTests(VideoStep step);
