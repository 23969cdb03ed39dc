// The frame end of the video harness (EndFrame with PresentFrame: a
// 1280x720 front texture copied into the swap chain, submitted with the
// slot's fence, presented, the other slot waited for) against the same copy,
// present and fence wait issued directly through Direct3D 12 on the same
// window, device and queue in the same run.
#include <benchmark/benchmark.h>
#include <dxgi1_5.h>

#include "gpu/renderer/renderer_state.h"
#include "gpu/renderer/video_device.h"
#include "gpu/video/frame_end.h"
#include "gpu/video/renderer_entry.h"
#include "gpu/video/video_objects.h"
#include "runtime/binding/shader_archive.h"
#include "runtime/startup_steps.h"
#include "tests/support/shader_archive_writer.h"

namespace {

std::unique_ptr<gfx::Texture> g_front;

gfx::Texture* Front(uint32_t, uint32_t* width, uint32_t* height) {
  *width = 1280;
  *height = 720;
  return g_front.get();
}

bool Started() {
  static const bool started = [] {
    if (!ReserveGuestMemory()) return false;
    InitGpuRegisters();
    static std::string archive = testkit::MakeShaderArchive({});
    ShaderArchive views;
    if (!CheckShaderArchive(reinterpret_cast<const uint8_t*>(archive.data()), archive.size(), &views)) return false;
    SetShaderArchive(views);
    if (!StartVideo()) return false;
    gfx::TextureDesc desc;
    desc.width = 1280;
    desc.height = 720;
    g_front = GetRenderDevice()->CreateTexture(desc);
    SetFrontTextureSource(&Front);
    return g_front != nullptr;
  }();
  return started;
}

void BM_FrameEndAndPresent(benchmark::State& state) {
  if (!Started()) return state.SkipWithError("the video did not start");
  for (auto _ : state) EndFrame(0);
}
BENCHMARK(BM_FrameEndAndPresent)->UseRealTime();

void BM_DirectCopyAndPresent(benchmark::State& state) {
  if (!Started()) return state.SkipWithError("the video did not start");
  // Both slots finished, so that the layer's objects rest.
  WaitFrameFence(0);
  WaitFrameFence(1);
  ID3D12Device* device = GetRenderDevice()->native();
  ID3D12CommandQueue* queue = GetCommandQueue()->native();
  IDXGISwapChain3* chain = Video().swap_chain->native();
  gfx::ComRef<ID3D12CommandAllocator> allocators[2];
  gfx::ComRef<ID3D12GraphicsCommandList> lists[2];
  gfx::ComRef<ID3D12Fence> fence;
  for (int i = 0; i < 2; ++i) {
    device->CreateCommandAllocator(D3D12_COMMAND_LIST_TYPE_DIRECT, __uuidof(ID3D12CommandAllocator), &allocators[i]);
    device->CreateCommandList(0, D3D12_COMMAND_LIST_TYPE_DIRECT, allocators[i].Get(), nullptr,
                              __uuidof(ID3D12GraphicsCommandList), &lists[i]);
    lists[i]->Close();
  }
  device->CreateFence(0, D3D12_FENCE_FLAG_NONE, __uuidof(ID3D12Fence), &fence);
  HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  uint64_t value = 0, slot_value[2] = {0, 0};
  ID3D12Resource* front = g_front->native();
  D3D12_RESOURCE_STATES front_state = g_front->layout();
  auto transition = [](ID3D12Resource* r, D3D12_RESOURCE_STATES before, D3D12_RESOURCE_STATES after) {
    D3D12_RESOURCE_BARRIER b{};
    b.Type = D3D12_RESOURCE_BARRIER_TYPE_TRANSITION;
    b.Transition = {r, D3D12_RESOURCE_BARRIER_ALL_SUBRESOURCES, before, after};
    return b;
  };
  int slot = 0;
  for (auto _ : state) {
    allocators[slot]->Reset();
    ID3D12GraphicsCommandList* list = lists[slot].Get();
    list->Reset(allocators[slot].Get(), nullptr);
    const UINT index = chain->GetCurrentBackBufferIndex();
    gfx::ComRef<ID3D12Resource> target;
    chain->GetBuffer(index, __uuidof(ID3D12Resource), &target);
    D3D12_RESOURCE_BARRIER before[2];
    UINT n = 0;
    if (front_state != D3D12_RESOURCE_STATE_COPY_SOURCE) {
      before[n++] = transition(front, front_state, D3D12_RESOURCE_STATE_COPY_SOURCE);
      front_state = D3D12_RESOURCE_STATE_COPY_SOURCE;
    }
    before[n++] = transition(target.Get(), D3D12_RESOURCE_STATE_PRESENT, D3D12_RESOURCE_STATE_COPY_DEST);
    list->ResourceBarrier(n, before);
    D3D12_TEXTURE_COPY_LOCATION dst{target.Get(), D3D12_TEXTURE_COPY_TYPE_SUBRESOURCE_INDEX, {}};
    D3D12_TEXTURE_COPY_LOCATION src{front, D3D12_TEXTURE_COPY_TYPE_SUBRESOURCE_INDEX, {}};
    const D3D12_BOX box{0, 0, 0, 1280, 720, 1};
    list->CopyTextureRegion(&dst, 0, 0, 0, &src, &box);
    const D3D12_RESOURCE_BARRIER after =
        transition(target.Get(), D3D12_RESOURCE_STATE_COPY_DEST, D3D12_RESOURCE_STATE_PRESENT);
    list->ResourceBarrier(1, &after);
    list->Close();
    ID3D12CommandList* submit[] = {list};
    queue->ExecuteCommandLists(1, submit);
    queue->Signal(fence.Get(), slot_value[slot] = ++value);
    chain->Present(0, DXGI_PRESENT_ALLOW_TEARING);
    slot ^= 1;  // the other slot's frame must have finished before its list is reused
    if (fence->GetCompletedValue() < slot_value[slot]) {
      fence->SetEventOnCompletion(slot_value[slot], event);
      WaitForSingleObject(event, INFINITE);
    }
  }
  if (fence->GetCompletedValue() < value) {
    fence->SetEventOnCompletion(value, event);
    WaitForSingleObject(event, INFINITE);
  }
  g_front->set_layout(front_state);
  CloseHandle(event);
}
BENCHMARK(BM_DirectCopyAndPresent)->UseRealTime();

}  // namespace
