// Also the edram_resolve scenario's frame (a clear-only resolve, an internal
// clear of rows 0-360, a 64x64 resolve written back to guest memory, the
// 1280x720 resolve into the front buffer, the frame end) through ExecuteDraw
// and EndFrame, against the same clears, copies, readback, scatter and
// present issued directly.
//
// The frame end of the video harness (EndFrame with PresentFrame: a
// 1280x720 front texture copied into the swap chain, submitted with the
// slot's fence, presented, the other slot waited for) against the same copy,
// present and fence wait issued directly through Direct3D 12 on the same
// window, device and queue in the same run.
#include <benchmark/benchmark.h>
#include <dxgi1_5.h>

#include <cstring>
#include <initializer_list>

#include "gpu/draw/active_shaders.h"
#include "gpu/edram/edram_registers.h"
#include "gpu/edram/resolve_writeback.h"
#include "gpu/command/gpu_register_file.h"
#include "gpu/renderer/renderer_state.h"
#include "gpu/targets/resolve_targets.h"
#include "runtime/memory/guest_bytes.h"
#include "tests/support/direct_commands.h"
#include "tests/support/pm4_stream.h"
#include "gpu/renderer/video_device.h"
#include "gpu/video/frame_end.h"
#include "gpu/video/renderer_entry.h"
#include "gpu/video/video_objects.h"
#include "runtime/binding/shader_archive.h"
#include "runtime/startup_steps.h"
#include "tests/support/shader_archive_writer.h"

namespace {

// Shared by the first two benchmarks and null until Started has made it. The layer keeps its
// layout, which direct commands must hand back correctly.
std::unique_ptr<gfx::Texture> g_front;

// Ignores the address, so EndFrame(0) still finds a full-size front texture.
gfx::Texture* Front(uint32_t, uint32_t* width, uint32_t* height) {
  *width = 1280;
  *height = 720;
  return g_front.get();
}

// The static result makes the start run once for all benchmarks, and a failure is remembered, so
// each later one skips as well. Memory and registers come first, then the shader archive, then the
// video, whose device the front texture needs.
bool Started() {
  static const bool started = [] {
    if (!ReserveGuestMemory()) return false;
    InitGpuRegisters();
    // Static, so that the archive's bytes outlive this lambda: the views registered below are made
    // from them.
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
// Wall time, because a frame can spend much of its time blocked on a fence, which processor time
// would leave out.
BENCHMARK(BM_FrameEndAndPresent)->UseRealTime();

void BM_DirectCopyAndPresent(benchmark::State& state) {
  if (!Started()) return state.SkipWithError("the video did not start");
  // Both slots finished, so that the layer's objects rest.
  WaitFrameFence(0);
  WaitFrameFence(1);
  ID3D12Device* device = GetRenderDevice()->native();
  ID3D12CommandQueue* queue = GetCommandQueue()->native();
  IDXGISwapChain3* chain = Video().swap_chain->native();
  // One allocator and list for each slot, since an allocator must not be reset while the GPU still
  // runs commands recorded from it.
  gfx::ComRef<ID3D12CommandAllocator> allocators[2];
  gfx::ComRef<ID3D12GraphicsCommandList> lists[2];
  gfx::ComRef<ID3D12Fence> fence;
  for (int i = 0; i < 2; ++i) {
    device->CreateCommandAllocator(D3D12_COMMAND_LIST_TYPE_DIRECT, __uuidof(ID3D12CommandAllocator), &allocators[i]);
    device->CreateCommandList(0, D3D12_COMMAND_LIST_TYPE_DIRECT, allocators[i].Get(), nullptr,
                              __uuidof(ID3D12GraphicsCommandList), &lists[i]);
    // A new list is open for recording, but the loop starts with Reset, which needs a closed one.
    lists[i]->Close();
  }
  device->CreateFence(0, D3D12_FENCE_FLAG_NONE, __uuidof(ID3D12Fence), &fence);
  HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  // `value` numbers the submissions and `slot_value` keeps the last number of each slot. The first
  // pass signals 1 for slot 0, then finds 0 for slot 1 and goes on without waiting. The second
  // signals 2 and waits until 1 has passed.
  uint64_t value = 0, slot_value[2] = {0, 0};
  ID3D12Resource* front = g_front->native();
  // Followed by hand from here, as barriers recorded straight into a native list do not pass
  // through the layer.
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
    // Asked in each pass, because the present moves the swap chain on to another back buffer.
    const UINT index = chain->GetCurrentBackBufferIndex();
    gfx::ComRef<ID3D12Resource> target;
    chain->GetBuffer(index, __uuidof(ID3D12Resource), &target);
    D3D12_RESOURCE_BARRIER before[2];
    UINT n = 0;
    // Needed in the first pass at most: the front texture then stays a copy source, and only the
    // back buffer's barrier is left.
    if (front_state != D3D12_RESOURCE_STATE_COPY_SOURCE) {
      before[n++] = transition(front, front_state, D3D12_RESOURCE_STATE_COPY_SOURCE);
      front_state = D3D12_RESOURCE_STATE_COPY_SOURCE;
    }
    before[n++] = transition(target.Get(), D3D12_RESOURCE_STATE_PRESENT, D3D12_RESOURCE_STATE_COPY_DEST);
    list->ResourceBarrier(n, before);
    D3D12_TEXTURE_COPY_LOCATION dst{target.Get(), D3D12_TEXTURE_COPY_TYPE_SUBRESOURCE_INDEX, {}};
    D3D12_TEXTURE_COPY_LOCATION src{front, D3D12_TEXTURE_COPY_TYPE_SUBRESOURCE_INDEX, {}};
    // Right, bottom and back are exclusive, so this is the whole 1280x720 picture of one layer.
    const D3D12_BOX box{0, 0, 0, 1280, 720, 1};
    list->CopyTextureRegion(&dst, 0, 0, 0, &src, &box);
    // The back buffer has to be in the present state again before Present is called.
    const D3D12_RESOURCE_BARRIER after =
        transition(target.Get(), D3D12_RESOURCE_STATE_COPY_DEST, D3D12_RESOURCE_STATE_PRESENT);
    list->ResourceBarrier(1, &after);
    list->Close();
    ID3D12CommandList* submit[] = {list};
    queue->ExecuteCommandLists(1, submit);
    // Queued behind the list, so the fence reaches this number only when the copy is done.
    queue->Signal(fence.Get(), slot_value[slot] = ++value);
    // Tearing may only be allowed together with a sync interval of 0; the present then does not
    // wait for the vertical blank.
    chain->Present(0, DXGI_PRESENT_ALLOW_TEARING);
    slot ^= 1;  // the other slot's frame must have finished before its list is reused
    if (fence->GetCompletedValue() < slot_value[slot]) {
      fence->SetEventOnCompletion(slot_value[slot], event);
      WaitForSingleObject(event, INFINITE);
    }
  }
  // `value` is the newest submission, so passing it covers both slots. The lists, allocators and
  // fence are released on return and must no longer be in use by the GPU.
  if (fence->GetCompletedValue() < value) {
    fence->SetEventOnCompletion(value, event);
    WaitForSingleObject(event, INFINITE);
  }
  // Tells the layer the state the texture was left in; otherwise its next barrier would start from
  // an outdated one.
  g_front->set_layout(front_state);
  CloseHandle(event);
}
BENCHMARK(BM_DirectCopyAndPresent)->UseRealTime();

// Guest memory for the scenario: the host reaches a block through its `guest` address, while the
// registers take the `physical` one.
struct SceneMemory {
  pm4test::PhysicalBlock vertices, block, front;
};

// Filled once and kept, so both scenario benchmarks use the same blocks.
SceneMemory& Scene() {
  static SceneMemory m = [] {
    SceneMemory s;
    s.vertices = pm4test::AllocPhysical(4096);
    s.block = pm4test::AllocPhysical(64 * 64 * 4);
    // Room for 736 rows, 16 more than the 720 that are resolved.
    s.front = pm4test::AllocPhysical(1280 * 736 * 4);
    // Seven floats a vertex: three of position, then the orange colour. The corners (0, 0), (1280,
    // 0) and (0, 360) span the upper half of the picture.
    const float v[3][7] = {{0, 0, 0, 1, 0.5f, 0, 1}, {1280, 0, 0, 1, 0.5f, 0, 1}, {0, 360, 0, 1, 0.5f, 0, 1}};
    for (int i = 0; i < 3; ++i)
      for (int k = 0; k < 7; ++k) {
        // The float's bits are stored big-endian, as the guest keeps them. Vertices are 28 bytes
        // apart, so the 1280 of the second one goes to offset 4 * (7 * 1 + 0) = 28.
        uint32_t bits;
        std::memcpy(&bits, &v[i][k], 4);
        StoreBE32(GuestToHost(s.vertices.guest + 4 * (7 * i + k)), bits);
      }
    return s;
  }();
  return m;
}

// Writes the values to consecutive registers from `first` on, so a list's order must match the
// register order.
void Regs(uint32_t first, std::initializer_list<uint32_t> values) {
  for (uint32_t v : values) GpuRegisterFile::Store(first++, v);
}

void BM_ScenarioFrame(benchmark::State& state) {
  if (!Started()) return state.SkipWithError("the video did not start");
  SceneMemory& m = Scene();
  // Without a source EndFrame looks the address up among the resolved textures, which is the path
  // measured here. The source is put back after the loop for the other benchmarks.
  SetFrontTextureSource(nullptr);
  const uint32_t vertex[] = {0, 0x00010001, 0, 0, 38u << 16, 7, 0, 0, 0};
  const uint32_t pixel[] = {0, 0x10000000, 0, 0, 0, 0};
  // One packet serves all four ExecuteDraw calls of a frame; the registers written in between
  // decide what each does.
  DrawPacket draw;
  draw.primitive_type = 8;
  draw.index_count = 3;
  draw.source_select = 2;
  for (auto _ : state) {
    Regs(RB_SURFACE_INFO, {1280, 0, 0x200});
    // Width in the low half and height in the high half: 1280 | 720 << 16 is 0x02D00500.
    Regs(PA_SC_WINDOW_OFFSET, {0, 0, 1280 | 720u << 16});
    Regs(0x2208, {6});
    Regs(RB_COPY_CONTROL, {3u << 20 | 0x100});
    // The same blue as in the direct version, with red in the lowest byte: 0x33, 0x66, 0xCC and an
    // alpha of 0xFF.
    Regs(RB_COLOR_CLEAR, {0xFFCC6633});
    ExecuteDraw(draw);
    LoadShader(0, vertex, 9);
    LoadShader(1, pixel, 6);
    Regs(kRegFetchConstants, {m.vertices.physical | 3, 2});
    // This register holds 4 for the drawn clear and 6 for the three resolves, so it has to be
    // switched back before the next copy.
    Regs(0x2208, {4});
    Regs(0x2104, {0xF});
    Regs(0x2200, {0});
    ExecuteDraw(draw);
    Regs(0x2208, {6});
    // Narrows the resolve to 64x64; the full size must be set again before the front buffer's
    // resolve.
    Regs(PA_SC_WINDOW_SCISSOR_BR, {64 | 64u << 16});
    // Four registers in a row. The leading 0 also removes the clear bits left by the first
    // resolve, so this one copies without clearing.
    Regs(RB_COPY_CONTROL, {0, m.block.physical, 64 | 64u << 16, 6u << 7 | 2});
    // Keeps the block's write-back on (a run of four frames would stop it).
    if (auto it = Resolves().by_address.find(m.block.physical); it != Resolves().by_address.end())
      it->second->stats.consecutive_frames = 0;
    ExecuteDraw(draw);
    Regs(PA_SC_WINDOW_SCISSOR_BR, {1280 | 720u << 16});
    Regs(RB_COPY_CONTROL, {0, m.front.physical, 1280 | 720u << 16, 6u << 7 | 2});
    ExecuteDraw(draw);
    // The address just resolved to, so that the frame end finds that texture and presents it.
    EndFrame(m.front.physical);
  }
  SetFrontTextureSource(&Front);
}
BENCHMARK(BM_ScenarioFrame)->UseRealTime();

// The same frame with native calls. Each pass submits twice: the small block must reach the CPU
// before its texels can be scattered, then the front copy and the present follow. Both slots are
// waited for first, so the layer's work does not overlap.
void BM_DirectScenarioFrame(benchmark::State& state) {
  if (!Started()) return state.SkipWithError("the video did not start");
  WaitFrameFence(0);
  WaitFrameFence(1);
  SceneMemory& m = Scene();
  ID3D12Device* device = GetRenderDevice()->native();
  ID3D12CommandQueue* queue = GetCommandQueue()->native();
  IDXGISwapChain3* chain = Video().swap_chain->native();
  auto texture = [&](uint32_t w, uint32_t h, D3D12_RESOURCE_FLAGS flags, D3D12_RESOURCE_STATES initial) {
    D3D12_HEAP_PROPERTIES heap{D3D12_HEAP_TYPE_DEFAULT};
    D3D12_RESOURCE_DESC d{};
    d.Dimension = D3D12_RESOURCE_DIMENSION_TEXTURE2D;
    d.Width = w;
    d.Height = h;
    d.DepthOrArraySize = d.MipLevels = 1;
    d.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    d.SampleDesc.Count = 1;
    d.Flags = flags;
    gfx::ComRef<ID3D12Resource> r;
    device->CreateCommittedResource(&heap, D3D12_HEAP_FLAG_NONE, &d, initial, nullptr, __uuidof(ID3D12Resource), &r);
    return r;
  };
  // The initial states are those the loop expects at its start, and each pass returns the textures
  // to them.
  auto surface = texture(1280, 720, D3D12_RESOURCE_FLAG_ALLOW_RENDER_TARGET, D3D12_RESOURCE_STATE_RENDER_TARGET);
  auto small = texture(64, 64, D3D12_RESOURCE_FLAG_NONE, D3D12_RESOURCE_STATE_COPY_DEST);
  auto front = texture(1280, 720, D3D12_RESOURCE_FLAG_NONE, D3D12_RESOURCE_STATE_COPY_DEST);
  D3D12_HEAP_PROPERTIES readback_heap{D3D12_HEAP_TYPE_READBACK};
  D3D12_RESOURCE_DESC bd{};
  bd.Dimension = D3D12_RESOURCE_DIMENSION_BUFFER;
  // A row of 64 texels takes 256 bytes, exactly the row alignment Direct3D 12 demands, so 16384
  // bytes hold the block without padding.
  bd.Width = 64 * 64 * 4;
  bd.Height = bd.DepthOrArraySize = bd.MipLevels = 1;
  bd.SampleDesc.Count = 1;
  bd.Layout = D3D12_TEXTURE_LAYOUT_ROW_MAJOR;
  gfx::ComRef<ID3D12Resource> readback;
  device->CreateCommittedResource(&readback_heap, D3D12_HEAP_FLAG_NONE, &bd, D3D12_RESOURCE_STATE_COPY_DEST, nullptr,
                                  __uuidof(ID3D12Resource), &readback);
  D3D12_DESCRIPTOR_HEAP_DESC hd{D3D12_DESCRIPTOR_HEAP_TYPE_RTV, 1};
  gfx::ComRef<ID3D12DescriptorHeap> rtv_heap;
  device->CreateDescriptorHeap(&hd, __uuidof(ID3D12DescriptorHeap), &rtv_heap);
  const D3D12_CPU_DESCRIPTOR_HANDLE rtv = rtv_heap->GetCPUDescriptorHandleForHeapStart();
  device->CreateRenderTargetView(surface.Get(), nullptr, rtv);
  testkit::DirectCommands direct(device);
  ID3D12GraphicsCommandList* list = direct.list.Get();
  auto barrier = [&](ID3D12Resource* r, D3D12_RESOURCE_STATES before, D3D12_RESOURCE_STATES after) {
    D3D12_RESOURCE_BARRIER b{};
    b.Type = D3D12_RESOURCE_BARRIER_TYPE_TRANSITION;
    b.Transition = {r, D3D12_RESOURCE_BARRIER_ALL_SUBRESOURCES, before, after};
    list->ResourceBarrier(1, &b);
  };
  // Describes the same 64x64 block as the scenario's second resolve, with 64 * 64 * 4 = 16384
  // bytes and the same 6 << 7 | 2 as its last register value.
  const ResolveScatter scatter{64, 64 * 64 * 4, 0, 0, 64, 64, 64, 6u << 7 | 2};
  for (auto _ : state) {
    direct.Reset();
    const float blue[4] = {0x33 / 255.0f, 0x66 / 255.0f, 0xCC / 255.0f, 1};
    const float orange[4] = {1, 128 / 255.0f, 0, 1};
    list->ClearRenderTargetView(rtv, blue, 0, nullptr);
    const D3D12_RECT rows{0, 0, 1280, 368};
    list->ClearRenderTargetView(rtv, orange, 1, &rows);
    // The surface stays a copy source across both submissions, since the front copy in the second
    // list reads it too.
    barrier(surface.Get(), D3D12_RESOURCE_STATE_RENDER_TARGET, D3D12_RESOURCE_STATE_COPY_SOURCE);
    D3D12_TEXTURE_COPY_LOCATION src{surface.Get(), D3D12_TEXTURE_COPY_TYPE_SUBRESOURCE_INDEX, {}};
    D3D12_TEXTURE_COPY_LOCATION to_small{small.Get(), D3D12_TEXTURE_COPY_TYPE_SUBRESOURCE_INDEX, {}};
    const D3D12_BOX box64{0, 0, 0, 64, 64, 1};
    list->CopyTextureRegion(&to_small, 0, 0, 0, &src, &box64);
    barrier(small.Get(), D3D12_RESOURCE_STATE_COPY_DEST, D3D12_RESOURCE_STATE_COPY_SOURCE);
    D3D12_TEXTURE_COPY_LOCATION to_buffer{readback.Get(), D3D12_TEXTURE_COPY_TYPE_PLACED_FOOTPRINT, {}};
    to_buffer.PlacedFootprint.Footprint = {DXGI_FORMAT_R8G8B8A8_UNORM, 64, 64, 1, 256};
    D3D12_TEXTURE_COPY_LOCATION from_small{small.Get(), D3D12_TEXTURE_COPY_TYPE_SUBRESOURCE_INDEX, {}};
    list->CopyTextureRegion(&to_buffer, 0, 0, 0, &from_small, nullptr);
    barrier(small.Get(), D3D12_RESOURCE_STATE_COPY_SOURCE, D3D12_RESOURCE_STATE_COPY_DEST);
    // The wait is what makes the mapped bytes valid: without it the scatter could read the buffer
    // before the copy had filled it.
    direct.SubmitAndWait(queue);
    void* mapped = nullptr;
    readback->Map(0, nullptr, &mapped);
    ScatterResolveTexels(static_cast<const uint8_t*>(mapped), GuestToHost(m.block.guest), scatter);
    readback->Unmap(0, nullptr);
    // Allowed only because the submission above has finished. `src` is a plain description and can
    // be used again.
    direct.Reset();
    D3D12_TEXTURE_COPY_LOCATION to_front{front.Get(), D3D12_TEXTURE_COPY_TYPE_SUBRESOURCE_INDEX, {}};
    list->CopyTextureRegion(&to_front, 0, 0, 0, &src, nullptr);
    barrier(surface.Get(), D3D12_RESOURCE_STATE_COPY_SOURCE, D3D12_RESOURCE_STATE_RENDER_TARGET);
    barrier(front.Get(), D3D12_RESOURCE_STATE_COPY_DEST, D3D12_RESOURCE_STATE_COPY_SOURCE);
    gfx::ComRef<ID3D12Resource> back;
    chain->GetBuffer(chain->GetCurrentBackBufferIndex(), __uuidof(ID3D12Resource), &back);
    barrier(back.Get(), D3D12_RESOURCE_STATE_PRESENT, D3D12_RESOURCE_STATE_COPY_DEST);
    D3D12_TEXTURE_COPY_LOCATION to_back{back.Get(), D3D12_TEXTURE_COPY_TYPE_SUBRESOURCE_INDEX, {}};
    D3D12_TEXTURE_COPY_LOCATION from_front{front.Get(), D3D12_TEXTURE_COPY_TYPE_SUBRESOURCE_INDEX, {}};
    list->CopyTextureRegion(&to_back, 0, 0, 0, &from_front, nullptr);
    barrier(back.Get(), D3D12_RESOURCE_STATE_COPY_DEST, D3D12_RESOURCE_STATE_PRESENT);
    barrier(front.Get(), D3D12_RESOURCE_STATE_COPY_SOURCE, D3D12_RESOURCE_STATE_COPY_DEST);
    list->Close();
    ID3D12CommandList* lists[] = {list};
    queue->ExecuteCommandLists(1, lists);
    chain->Present(0, DXGI_PRESENT_ALLOW_TEARING);
    // Every pass waits for its own frame, so only one is in flight. If the fence has already
    // passed, the event is set at once and the wait returns.
    queue->Signal(direct.fence.Get(), ++direct.value);
    direct.fence->SetEventOnCompletion(direct.value, direct.event);
    WaitForSingleObject(direct.event, INFINITE);
  }
}
BENCHMARK(BM_DirectScenarioFrame)->UseRealTime();

}  // namespace
