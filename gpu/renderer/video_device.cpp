/*
 * Holds the process-wide device, queue and two frame fences, made step by step under a lock. The
 * renderer submits a slot with its fence and marks it through SetFrameInFlight; WaitFrameFence
 * later clears the mark and blocks until the GPU has signalled. The mark tells a fence with a
 * signal due from one that has nothing to wait for.
 */
#include "gpu/renderer/video_device.h"

#include <mutex>

#include "runtime/log/log.h"

std::atomic<const char*> RendererPhase{"idle"};

namespace {
struct VideoState {
  std::unique_ptr<gfx::RenderInterface> render_interface;
  std::unique_ptr<gfx::Device> device;
  std::unique_ptr<gfx::CommandQueue> queue;
  std::unique_ptr<gfx::Fence> frame_fences[2];
  bool in_flight[2] = {false, false};
};

// Made on first use and never destroyed (see the header).
VideoState& Video() {
  static VideoState* state = new VideoState;
  return *state;
}
std::mutex g_create_mutex;
int g_failing_step = 0;
}  // namespace

void FailVideoDeviceStepForTests(int step) { g_failing_step = step; }

bool CreateVideoDevice() {
  std::lock_guard<std::mutex> lock(g_create_mutex);
  VideoState& v = Video();
  // The forced failures come before the early return, so they take effect even when the device
  // already exists.
  if (g_failing_step == 1) {
    Log("host video: D3D12 is not available");
    return false;
  }
  if (g_failing_step == 2) {
    Log("host video: could not create a D3D12 device");
    return false;
  }
  // The second fence is made last, so its presence implies the whole chain. After a partial
  // failure the null checks below keep what was made and retry only the rest.
  if (v.queue && v.frame_fences[1]) return true;
  if (!v.render_interface) v.render_interface = gfx::CreateRenderInterface();
  if (!v.render_interface) {
    Log("host video: D3D12 is not available");
    return false;
  }
  if (!v.device) v.device = v.render_interface->CreateRenderDevice("");
  if (!v.device) {
    Log("host video: could not create a D3D12 device");
    return false;
  }
  if (!v.queue) v.queue = v.device->CreateCommandQueue();
  if (!v.queue) {
    Log("host video: could not create the command queue");
    return false;
  }
  for (auto& fence : v.frame_fences) {
    if (!fence) fence = v.device->CreateCommandFence();
    if (!fence) {
      Log("host video: could not create the frame fences");
      return false;
    }
  }
  return true;
}

// The device is hidden until the queue exists, so a non-null device implies a queue.
gfx::Device* GetRenderDevice() { return Video().queue ? Video().device.get() : nullptr; }
gfx::CommandQueue* GetCommandQueue() { return Video().queue.get(); }
gfx::Fence* FrameSlotFence(uint32_t slot) { return slot < 2 ? Video().frame_fences[slot].get() : nullptr; }

bool PipelineIsValid(const gfx::GraphicsPipeline* pipeline) {
  return pipeline != nullptr && pipeline->native() != nullptr;
}

bool BufferIsValid(const gfx::Buffer* buffer) { return buffer != nullptr && buffer->native() != nullptr; }

void QueryVideoMemory(uint32_t* used_mb, uint32_t* budget_mb) {
  *used_mb = 0;
  *budget_mb = 0;
  gfx::Device* device = GetRenderDevice();
  if (!device || !device->adapter()) return;
  gfx::ComRef<IDXGIAdapter3> adapter;
  if (FAILED(device->adapter()->QueryInterface(__uuidof(IDXGIAdapter3), &adapter)) || !adapter) return;
  DXGI_QUERY_VIDEO_MEMORY_INFO info{};
  // Shifting by 20 turns bytes into whole MB: 3,221,225,472 bytes become 3072.
  if (FAILED(adapter->QueryVideoMemoryInfo(0, DXGI_MEMORY_SEGMENT_GROUP_LOCAL, &info))) return;
  *used_mb = static_cast<uint32_t>(info.CurrentUsage >> 20);
  *budget_mb = static_cast<uint32_t>(info.Budget >> 20);
}

void SetFrameInFlight(uint32_t slot) {
  if (slot < 2) Video().in_flight[slot] = true;
}

bool FrameInFlight(uint32_t slot) { return slot < 2 && Video().in_flight[slot]; }

void WaitFrameFence(uint32_t slot) {
  VideoState& v = Video();
  if (slot >= 2 || !v.in_flight[slot]) return;
  v.in_flight[slot] = false;
  // The phase text covers just the blocking call, so a stall here can be told from other work.
  RendererPhase.store("waiting for the frame's fence");
  v.queue->WaitForCommandFence(v.frame_fences[slot].get());
  RendererPhase.store("idle");
}
