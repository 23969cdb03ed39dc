// A save of 200 files (4 MiB) on its way to the cloud and back: building the
// bundle and compressing it against compressing the same bytes alone, and
// decompressing plus installing against decompressing plus writing the same
// files. Goals: at most 1.3 and 1.5 times. The upload compresses while the
// files are read, on a second thread: those two are timed on the wall clock.
#include <windows.h>

#include <benchmark/benchmark.h>
#include <zstd.h>

#include <random>

#include "launcher/online/bundles/save_bundle.h"
#include "launcher/online/bundles/save_places.h"
#include "launcher/online/file_bytes.h"
#include "launcher/shell/folders/file_tools.h"
#include "tests/support/run_program.h"

namespace fs = std::filesystem;

namespace {

constexpr uint64_t kXuid = 0xE000000000000001ULL;
const std::string kKey = "5A55094E/00000001/career";

struct BenchSave {
  testkit::TempFolder folder;
  std::vector<std::pair<std::string, std::string>> files;
  std::string bundle;
  std::string packed;
  BenchSave() {
    SetEnvironmentVariableW(L"LAUNCHER_DATA", (folder.path() / L"launcher").c_str());
    std::mt19937 rng(777);
    const fs::path save = SaveFolderPath(kXuid, kKey);
    for (int i = 0; i < 200; ++i) {
      // Save data: runs of small numbers and names, some random bytes.
      std::string data;
      while (data.size() < 4 * 1024 * 1024 / 200) {
        const uint32_t r = rng();
        if (r % 3 == 0) {
          data.append(reinterpret_cast<const char*>(&r), 4);
        } else {
          data += "player" + std::to_string(r % 97) + ";";
        }
      }
      const std::string path = "slot" + std::to_string(i % 10) + "/part" + std::to_string(i) + ".dat";
      const fs::path file = save / fs::path(path).make_preferred();
      fs::create_directories(file.parent_path());
      WriteFileBytes(file, data);
      files.emplace_back(path, std::move(data));
    }
    bundle = BuildSaveBundle(kXuid, kKey);
    packed.resize(ZSTD_compressBound(bundle.size()));
    packed.resize(ZSTD_compress(packed.data(), packed.size(), bundle.data(), bundle.size(), 9));
  }
};

BenchSave& Save() {
  static BenchSave save;
  return save;
}

void BM_Zstd9Alone(benchmark::State& state) {
  BenchSave& s = Save();
  std::string out(ZSTD_compressBound(s.bundle.size()), '\0');
  for (auto _ : state) {
    benchmark::DoNotOptimize(ZSTD_compress(out.data(), out.size(), s.bundle.data(), s.bundle.size(), 9));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.bundle.size()));
}
BENCHMARK(BM_Zstd9Alone)->Unit(benchmark::kMillisecond)->UseRealTime();

// The upload's way: the compression runs while the files are read.
void BM_BuildBundleAndZstd9(benchmark::State& state) {
  BenchSave& s = Save();
  for (auto _ : state) {
    const PackedSaveBundle built = BuildPackedSaveBundle(kXuid, kKey, 9);
    if (built.bundle.size() != s.bundle.size()) state.SkipWithError("bundle changed");
    if (built.packed != s.packed) state.SkipWithError("not the frame of the one-shot call");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.bundle.size()));
}
BENCHMARK(BM_BuildBundleAndZstd9)->Unit(benchmark::kMillisecond)->UseRealTime();

// The build alone, then the one-shot compression: what the reads cost
// without the overlap.
void BM_BuildBundleThenZstd9(benchmark::State& state) {
  BenchSave& s = Save();
  std::string out(ZSTD_compressBound(s.bundle.size()), '\0');
  for (auto _ : state) {
    const std::string bundle = BuildSaveBundle(kXuid, kKey);
    if (bundle.size() != s.bundle.size()) state.SkipWithError("bundle changed");
    benchmark::DoNotOptimize(ZSTD_compress(out.data(), out.size(), bundle.data(), bundle.size(), 9));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.bundle.size()));
}
BENCHMARK(BM_BuildBundleThenZstd9)->Unit(benchmark::kMillisecond);

void BM_UnzstdAndWriteFiles(benchmark::State& state) {
  BenchSave& s = Save();
  const fs::path target = s.folder.path() / L"plain";
  for (auto _ : state) {
    std::string bundle(s.bundle.size(), '\0');
    ZSTD_decompress(bundle.data(), bundle.size(), s.packed.data(), s.packed.size());
    for (const auto& [path, data] : s.files) {
      const fs::path file = target / fs::path(path).make_preferred();
      std::error_code ec;
      fs::create_directories(file.parent_path(), ec);
      WriteFileBytes(file, data);
    }
    state.PauseTiming();
    RemoveTreeNoFollow(target);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.bundle.size()));
}
BENCHMARK(BM_UnzstdAndWriteFiles)->Unit(benchmark::kMillisecond);

void BM_UnzstdAndInstall(benchmark::State& state) {
  BenchSave& s = Save();
  for (auto _ : state) {
    std::string bundle(s.bundle.size(), '\0');
    ZSTD_decompress(bundle.data(), bundle.size(), s.packed.data(), s.packed.size());
    if (!InstallSaveBundle(kXuid, kKey, bundle, 1600000000000)) state.SkipWithError("install failed");
    state.PauseTiming();
    RemoveTreeNoFollow(s.folder.path() / L"launcher" / L"cloud_backups");
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.bundle.size()));
}
BENCHMARK(BM_UnzstdAndInstall)->Unit(benchmark::kMillisecond);

}  // namespace
