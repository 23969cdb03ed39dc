// One frame's worth of device work through the layer (16 rectangle clears,
// 4 texture copies, one submit and fence wait) against the same Direct3D 12
// calls made directly, on the same device and queue in the same run.
#include <benchmark/benchmark.h>

#include "gpu/gfx/device.h"
#include "tests/support/direct_commands.h"
#include "tests/support/gpu_readback.h"

namespace {

constexpr float kColour[4] = {0.25f, 0.5f, 0.75f, 1.0f};

// Shared by both benchmarks, so they work on the same textures and rectangles. The textures carry
// their recorded layouts from one benchmark to the next.
struct FrameObjects {
  std::unique_ptr<gfx::Texture> target;
  std::unique_ptr<gfx::Framebuffer> framebuffer;
  std::unique_ptr<gfx::Texture> copies[4];
  std::unique_ptr<gfx::CommandList> list;
  std::unique_ptr<gfx::Fence> fence;
  gfx::Rect rects[16];
};

// Built on the first call and kept for the life of the process; nothing deletes it. A missing
// device is remembered as null, which makes each benchmark skip itself.
FrameObjects* Objects() {
  static FrameObjects* objects = [] {
    testkit::GpuContext& gpu = testkit::TestGpu();
    if (!gpu.device) return static_cast<FrameObjects*>(nullptr);
    auto* o = new FrameObjects;
    gfx::TextureDesc desc;
    desc.width = desc.height = 256;
    desc.usage = gfx::kTextureRenderTarget;
    o->target = gpu.device->CreateTexture(desc);
    o->framebuffer = gpu.device->CreateFramebuffer({o->target.get()}, nullptr);
    desc.usage = 0;
    desc.width = desc.height = 64;
    for (auto& t : o->copies) t = gpu.device->CreateTexture(desc);
    o->list = gpu.queue->CreateCommandList();
    o->fence = gpu.device->CreateCommandFence();
    // A diagonal run of rectangles 16 wide and 64 high. The last, for i = 15, is {240, 120, 256,
    // 184}, which still lies inside the 256 by 256 target.
    for (int i = 0; i < 16; ++i) o->rects[i] = {i * 16, i * 8, i * 16 + 16, i * 8 + 64};
    return o;
  }();
  return objects;
}

void BM_FrameThroughLayer(benchmark::State& state) {
  FrameObjects* o = Objects();
  if (!o) return state.SkipWithError("no Direct3D 12 device");
  gfx::CommandQueue& queue = *testkit::TestGpu().queue;
  gfx::CommandList& list = *o->list;
  for (auto _ : state) {
    list.BeginCommandList();
    // Needed in every frame, since the previous one left the target as a copy source.
    list.Barriers(gfx::Stage::Graphics, {}, {{o->target.get(), D3D12_RESOURCE_STATE_RENDER_TARGET}});
    list.SetFramebuffer(o->framebuffer.get());
    for (const gfx::Rect& r : o->rects) list.ClearColor(0, kColour, &r, 1);
    gfx::TextureBarrier to_copy[5] = {{o->target.get(), D3D12_RESOURCE_STATE_COPY_SOURCE}};
    for (int i = 0; i < 4; ++i) to_copy[i + 1] = {o->copies[i].get(), D3D12_RESOURCE_STATE_COPY_DEST};
    list.Barriers(gfx::Stage::Copy, nullptr, 0, to_copy, 5);
    for (int i = 0; i < 4; ++i) {
      // Each copy takes its own 64 columns of the target's top 64 rows, filling its texture: i = 3
      // reads x 192 to 255.
      const gfx::Box box{uint32_t(i) * 64, 0, 0, uint32_t(i) * 64 + 64, 64, 1};
      list.CopyTextureRegion(gfx::CopyLocation::Of(o->copies[i].get()), 0, 0, 0,
                             gfx::CopyLocation::Of(o->target.get()), &box);
    }
    list.EndCommandList();
    queue.ExecuteCommandLists({&list}, {}, {}, o->fence.get());
    // The frame must finish before the next iteration begins the same list again. It also brings
    // the GPU's work into the measured time.
    queue.WaitForCommandFence(o->fence.get());
  }
}
// Wall-clock time is used because a thread blocked on a fence spends little CPU time, which would
// leave the GPU's share out.
BENCHMARK(BM_FrameThroughLayer)->UseRealTime();

// The same frame on Direct3D 12's own objects.
void BM_FrameDirect(benchmark::State& state) {
  FrameObjects* o = Objects();
  if (!o) return state.SkipWithError("no Direct3D 12 device");
  ID3D12Device* device = testkit::TestGpu().device->native();
  ID3D12CommandQueue* queue = testkit::TestGpu().queue->native();
  testkit::DirectCommands direct(device);
  ID3D12GraphicsCommandList* list = direct.list.Get();
  D3D12_DESCRIPTOR_HEAP_DESC heap_desc{D3D12_DESCRIPTOR_HEAP_TYPE_RTV, 1, D3D12_DESCRIPTOR_HEAP_FLAG_NONE, 0};
  gfx::ComRef<ID3D12DescriptorHeap> rtv_heap;
  device->CreateDescriptorHeap(&heap_desc, __uuidof(ID3D12DescriptorHeap), &rtv_heap);
  const D3D12_CPU_DESCRIPTOR_HANDLE rtv = rtv_heap->GetCPUDescriptorHandleForHeapStart();
  ID3D12Resource* target = o->target->native();
  device->CreateRenderTargetView(target, nullptr, rtv);
  // The layer's own run left these layouts behind; the direct frame keeps
  // its own record of them.
  D3D12_RESOURCE_STATES target_state = o->target->layout();
  D3D12_RESOURCE_STATES copy_state[4];
  for (int i = 0; i < 4; ++i) copy_state[i] = o->copies[i]->layout();
  // The before state must be the resource's actual one, which is why the states are tracked by
  // hand here.
  auto transition = [](ID3D12Resource* r, D3D12_RESOURCE_STATES before, D3D12_RESOURCE_STATES after) {
    D3D12_RESOURCE_BARRIER b{};
    b.Type = D3D12_RESOURCE_BARRIER_TYPE_TRANSITION;
    b.Transition = {r, D3D12_RESOURCE_BARRIER_ALL_SUBRESOURCES, before, after};
    return b;
  };
  for (auto _ : state) {
    direct.Reset();
    D3D12_RESOURCE_BARRIER barriers[5];
    UINT n = 0;
    // A transition needs two different states, so it is recorded only when the target is not a
    // render target yet. That can happen only in the first frame, as later ones start from copy
    // source.
    if (target_state != D3D12_RESOURCE_STATE_RENDER_TARGET) {
      barriers[n++] = transition(target, target_state, D3D12_RESOURCE_STATE_RENDER_TARGET);
      target_state = D3D12_RESOURCE_STATE_RENDER_TARGET;
    }
    if (n) list->ResourceBarrier(n, barriers);
    list->OMSetRenderTargets(1, &rtv, FALSE, nullptr);
    for (const gfx::Rect& r : o->rects) {
      // The cast relies on gfx::Rect having the layout of D3D12_RECT: left, top, right and bottom
      // as 32-bit signed integers.
      list->ClearRenderTargetView(rtv, kColour, 1, reinterpret_cast<const D3D12_RECT*>(&r));
    }
    n = 0;
    // No check is needed: the target is always a render target at this point.
    barriers[n++] = transition(target, target_state, D3D12_RESOURCE_STATE_COPY_SOURCE);
    target_state = D3D12_RESOURCE_STATE_COPY_SOURCE;
    for (int i = 0; i < 4; ++i) {
      // The copies stay copy destinations between frames, so only the first frame can need these
      // barriers. With the target's that makes five at most, the size of the array.
      if (copy_state[i] != D3D12_RESOURCE_STATE_COPY_DEST) {
        barriers[n++] = transition(o->copies[i]->native(), copy_state[i], D3D12_RESOURCE_STATE_COPY_DEST);
        copy_state[i] = D3D12_RESOURCE_STATE_COPY_DEST;
      }
    }
    list->ResourceBarrier(n, barriers);
    for (int i = 0; i < 4; ++i) {
      D3D12_TEXTURE_COPY_LOCATION dst{o->copies[i]->native(), D3D12_TEXTURE_COPY_TYPE_SUBRESOURCE_INDEX, {}};
      D3D12_TEXTURE_COPY_LOCATION src{target, D3D12_TEXTURE_COPY_TYPE_SUBRESOURCE_INDEX, {}};
      const D3D12_BOX box{UINT(i) * 64, 0, 0, UINT(i) * 64 + 64, 64, 1};
      list->CopyTextureRegion(&dst, 0, 0, 0, &src, &box);
    }
    direct.SubmitAndWait(queue);
  }
  // Leaves the layouts as the layer's record says, for a later run through it.
  direct.Reset();
  D3D12_RESOURCE_BARRIER back[5];
  UINT n = 0;
  // The direct calls never touch layout(), so the layer still believes in the states it recorded.
  // If the textures stayed elsewhere, its next barrier would name a wrong before state. Resources
  // already in the recorded state get no barrier.
  if (target_state != o->target->layout()) back[n++] = transition(target, target_state, o->target->layout());
  for (int i = 0; i < 4; ++i) {
    if (copy_state[i] != o->copies[i]->layout()) {
      back[n++] = transition(o->copies[i]->native(), copy_state[i], o->copies[i]->layout());
    }
  }
  if (n) list->ResourceBarrier(n, back);
  // Waits for the GPU, so the restored states are in place before the local command objects and
  // the view heap are released.
  direct.SubmitAndWait(queue);
}
BENCHMARK(BM_FrameDirect)->UseRealTime();

}  // namespace
