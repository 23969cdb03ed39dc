// A 256x256 resolve with its synchronous write-back (the copy into a
// readback buffer, the flush and its fence wait, the map and the tiled,
// swapped scatter into guest memory) through ResolveEdram, against the same
// copy, fence wait, map and scatter issued directly through Direct3D 12, and
// against memcpy of the same bytes, in the same run.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "gpu/command/gpu_register_file.h"
#include "gpu/edram/edram_registers.h"
#include "gpu/edram/resolve_writeback.h"
#include "gpu/renderer/renderer_state.h"
#include "gpu/renderer/start_renderer.h"
#include "gpu/renderer/video_device.h"
#include "gpu/targets/edram_surfaces.h"
#include "gpu/targets/flush_commands.h"
#include "gpu/targets/resolve_targets.h"
#include "runtime/binding/shader_archive.h"
#include "runtime/memory/guest_memory.h"
#include "runtime/startup_steps.h"
#include "tests/support/bench_renderer.h"
#include "tests/support/direct_commands.h"
#include "tests/support/pm4_stream.h"
#include "tests/support/shader_archive_writer.h"

namespace {

// The texel count times four bytes: 256 x 256 x 4 = 262144 bytes moved by an iteration of each
// benchmark, so the three throughputs can be compared directly.
constexpr uint32_t kSize = 256;
constexpr uint32_t kBytes = kSize * kSize * 4;

// Destination in guest memory for both write-back benchmarks. It holds nothing until Started() has
// returned true, so neither benchmark may read it earlier.
pm4test::PhysicalBlock g_block;

// The static runs the setup once, whichever benchmark calls first, and a failure is remembered
// too, so later callers skip instead of trying again. The registers set here stay in force for
// every ResolveEdram() call below.
bool Started() {
  static const bool started = [] {
    if (!testkit::StartBenchRenderer()) return false;
    g_block = pm4test::AllocPhysical(kBytes);
    GpuRegisterFile::Store(RB_SURFACE_INFO, 1280);
    GpuRegisterFile::Store(RB_COLOR_INFO, 0);
    GpuRegisterFile::Store(PA_SC_WINDOW_SCISSOR_TL, 0);
    // Right edge in the low half and bottom edge in the high half: 256 | 256 << 16 is 0x01000100.
    // The destination pitch below is packed the same way.
    GpuRegisterFile::Store(PA_SC_WINDOW_SCISSOR_BR, kSize | kSize << 16);
    GpuRegisterFile::Store(RB_COPY_CONTROL, 0);
    GpuRegisterFile::Store(RB_COPY_DEST_BASE, g_block.physical);
    GpuRegisterFile::Store(RB_COPY_DEST_PITCH, kSize | kSize << 16);
    GpuRegisterFile::Store(RB_COPY_DEST_INFO, 6u << 7 | 2);
    // The surface has to exist before the first resolve, which otherwise has no source to copy
    // from.
    return GetEdramSurface(0, false, 720) != nullptr;
  }();
  return started;
}

void BM_ResolveWriteBack256(benchmark::State& state) {
  if (!Started()) return state.SkipWithError("no renderer");
  // Resolves within one frame keep their write-back (the run of frames does not grow).
  for (auto _ : state) ResolveEdram();
  FlushCommands();
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kBytes);
}
BENCHMARK(BM_ResolveWriteBack256)->UseRealTime();

void BM_DirectWriteBack256(benchmark::State& state) {
  if (!Started()) return state.SkipWithError("no renderer");
  // Submits what is already recorded, since the direct list below goes to the same queue and
  // expects the texture to be in its resting state by then.
  FlushCommands();
  // Tested with count first, because operator[] on a missing address would insert a null target
  // into the shared map.
  ResolveTarget* target = Resolves().by_address.count(g_block.physical) ? Resolves().by_address[g_block.physical]
                                                                         : nullptr;
  // Reached when this benchmark runs alone or first: one resolve makes the target whose texture is
  // then copied.
  if (!target) {
    ResolveEdram();
    FlushCommands();
    target = Resolves().by_address[g_block.physical];
  }
  ID3D12Device* device = GetRenderDevice()->native();
  ID3D12CommandQueue* queue = GetCommandQueue()->native();
  testkit::DirectCommands direct(device);
  ID3D12GraphicsCommandList* list = direct.list.Get();
  gfx::ComRef<ID3D12Resource> readback =
      testkit::DirectBuffer(device, D3D12_HEAP_TYPE_READBACK, kBytes, D3D12_RESOURCE_STATE_COPY_DEST);
  ID3D12Resource* texture = target->texture->native();
  // The direct lists change the state without the texture object knowing, so each iteration must
  // put this state back.
  const D3D12_RESOURCE_STATES resting = target->texture->layout();
  uint8_t* dest = GuestToHost(g_block.guest);
  ResolveScatter scatter{kSize, kBytes, 0, 0, kSize, kSize, kSize, 6u << 7 | 2};
  for (auto _ : state) {
    direct.Reset();
    testkit::TransitionDirect(list, texture, resting, D3D12_RESOURCE_STATE_COPY_SOURCE);
    D3D12_TEXTURE_COPY_LOCATION to{}, from{};
    to.pResource = readback.Get();
    to.Type = D3D12_TEXTURE_COPY_TYPE_PLACED_FOOTPRINT;
    // A row is 256 x 4 = 1024 bytes, already a multiple of the 256 that Direct3D 12 demands of a
    // row pitch, so rows have no padding and kBytes holds the picture.
    to.PlacedFootprint.Footprint = {DXGI_FORMAT_R8G8B8A8_UNORM, kSize, kSize, 1, kSize * 4};
    from.pResource = texture;
    from.Type = D3D12_TEXTURE_COPY_TYPE_SUBRESOURCE_INDEX;
    list->CopyTextureRegion(&to, 0, 0, 0, &from, nullptr);
    testkit::TransitionDirect(list, texture, D3D12_RESOURCE_STATE_COPY_SOURCE, resting);
    // The wait must come before Map, as the readback buffer holds the texels only once the queue
    // has run the copy.
    direct.SubmitAndWait(queue);
    void* mapped = nullptr;
    readback->Map(0, nullptr, &mapped);
    ScatterResolveTexels(static_cast<const uint8_t*>(mapped), dest, scatter);
    readback->Unmap(0, nullptr);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kBytes);
}
BENCHMARK(BM_DirectWriteBack256)->UseRealTime();

void BM_Memcpy256(benchmark::State& state) {
  std::vector<uint8_t> src(kBytes, 1), dst(kBytes);
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), kBytes);
    // Together with the clobber this keeps the compiler from dropping a copy whose result is not
    // read.
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kBytes);
}
BENCHMARK(BM_Memcpy256);

}  // namespace
