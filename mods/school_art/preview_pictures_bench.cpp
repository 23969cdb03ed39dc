// GetPreviewPicture of a full preview slot (0x100060 bytes) against a plain
// memcpy of the same bytes into a vector, side by side: once into a vector
// that keeps its room between reads, once into new memory each time (the
// file read asks with an empty vector). Goal: within 1.5 times the memcpy.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "mods/school_art/test_support/preview_slot.h"
#include "mods/xpr/xpr_picture.h"
#include "services/fs/file_mod_hooks.h"

namespace {

const std::vector<uint8_t>& SlotBytes() {
  static const std::vector<uint8_t> bytes = [] {
    std::vector<uint8_t> b(mods::kXprPictureFileBytes);
    for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<uint8_t>(i * 31);
    testkit::FillPreviewSlot(903, b);
    return b;
  }();
  return bytes;
}

void BM_MemcpyIntoKeptVector(benchmark::State& state) {
  const std::vector<uint8_t>& from = SlotBytes();
  std::vector<uint8_t> out(from.size());
  for (auto _ : state) {
    std::memcpy(out.data(), from.data(), from.size());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(from.size()));
}
BENCHMARK(BM_MemcpyIntoKeptVector);

void BM_GetPreviewPictureIntoKeptVector(benchmark::State& state) {
  const size_t size = SlotBytes().size();
  std::vector<uint8_t> out;
  for (auto _ : state) {
    benchmark::DoNotOptimize(GetPreviewPicture(903, out));
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  if (out.size() != size) state.SkipWithError("the slot's bytes did not come back");
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(size));
}
BENCHMARK(BM_GetPreviewPictureIntoKeptVector);

// A new block of the same size and the memcpy into it.
void BM_MemcpyIntoNewBlock(benchmark::State& state) {
  const std::vector<uint8_t>& from = SlotBytes();
  for (auto _ : state) {
    std::unique_ptr<uint8_t[]> out(new uint8_t[from.size()]);
    std::memcpy(out.get(), from.data(), from.size());
    benchmark::DoNotOptimize(out.get());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(from.size()));
}
BENCHMARK(BM_MemcpyIntoNewBlock);

void BM_GetPreviewPictureIntoNewVector(benchmark::State& state) {
  const size_t size = SlotBytes().size();
  for (auto _ : state) {
    std::vector<uint8_t> out;
    benchmark::DoNotOptimize(GetPreviewPicture(903, out));
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(size));
}
BENCHMARK(BM_GetPreviewPictureIntoNewVector);

}  // namespace
