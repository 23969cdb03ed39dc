// Writing the carried files out of setup.exe's resources against copying
// the same files with CopyFileW, into a temporary folder.
#include <benchmark/benchmark.h>
#include <windows.h>

#include <filesystem>
#include <string>

#include "setup/carried_file_writer.h"
#include "setup/carried_files.h"
#include "setup/payload.h"
#include "setup/setup_paths.h"

namespace {

std::filesystem::path BuildFolder() {
  wchar_t self[4096] = {};
  GetModuleFileNameW(nullptr, self, 4096);
  return std::filesystem::path(self).parent_path().parent_path();  // build/bench/..
}

HMODULE SetupModule() {
  static HMODULE m = LoadLibraryExW((BuildFolder() / L"bin" / L"setup.exe").c_str(), nullptr,
                                    LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  return m;
}

std::filesystem::path TargetFolder(const wchar_t* name) {
  const auto p = std::filesystem::temp_directory_path() / name;
  std::filesystem::create_directories(p);
  return p;
}

void BM_WriteCarriedFiles(benchmark::State& state) {
  HMODULE m = SetupModule();
  if (!m) {
    state.SkipWithError("build/bin/setup.exe can't be loaded");
    return;
  }
  const auto folder = TargetFolder(L"galvoran_bench_setup_write");
  for (auto _ : state) {
    if (!setup::WriteCarriedFiles(folder.wstring(), m).empty()) state.SkipWithError("write failed");
  }
}
BENCHMARK(BM_WriteCarriedFiles)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same files as the installer carries, copied from where they were built.
void BM_CopyFileWSameFiles(benchmark::State& state) {
  HMODULE m = SetupModule();
  if (!m) {
    state.SkipWithError("build/bin/setup.exe can't be loaded");
    return;
  }
  // The sources: the carried bytes written once as plain files.
  const auto sources = TargetFolder(L"galvoran_bench_setup_sources");
  setup::WriteCarriedFiles(sources.wstring(), m);
  const auto folder = TargetFolder(L"galvoran_bench_setup_copy");
  for (auto _ : state) {
    for (const setup::CarriedFile& f : setup::kCarriedFiles) {
      if (!CopyFileW((sources / f.name).c_str(), (folder / f.name).c_str(), FALSE)) {
        state.SkipWithError("copy failed");
      }
    }
  }
}
BENCHMARK(BM_CopyFileWSameFiles)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
