// InstallUpdate of three 64 MB files (moved, with their backups) against
// CopyFileW of the same three files.
#include <benchmark/benchmark.h>
#include <windows.h>

#include <chrono>
#include <memory>
#include <thread>

#include "launcher/service/update/release_source.h"
#include "launcher/service/update/self_update.h"
#include "launcher/service/update/install/test_support/release_fixture.h"
#include "launcher/shell/test_support/scoped_env.h"
#include "tests/support/run_program.h"

namespace {

constexpr size_t kFileBytes = 64u << 20;
const char* const kNames[] = {"launcher.exe", "game.dll", "data.pak"};

// The fill is shifted by the name's first letter: for 'n', launcher.exe gets 'n' + 3 = 'q',
// game.dll 's' and data.pak 'p'. With 'o' each is one letter further, so every installed file
// differs from the release and has to be fetched.
std::map<std::string, std::string> Files(char fill) {
  std::map<std::string, std::string> files;
  for (const char* name : kNames) files[name] = std::string(kFileBytes, fill + char(name[0] % 7));
  return files;
}

// The release is written once, on the first call, and its folder lives until the process ends, so
// both benchmarks share it.
const std::filesystem::path& Release() {
  static testkit::TempFolder folder;
  static const bool made = (updatetest::WriteRelease(folder.path(), "0.8.0", Files('n')), true);
  (void)made;
  return folder.path();
}

void WaitWhile(UpdateState busy) {
  while (CurrentUpdateState() == busy) std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

void BM_InstallUpdate(benchmark::State& state) {
  ScopedEnv dir(L"LAUNCHER_UPDATE_DIR", Release().wstring());
  SetReleaseSourceForTests("https://127.0.0.1:1/nowhere", updatetest::TestReleaseKey());
  const auto old_files = Files('o');
  for (auto _ : state) {
    // An install uses up its staged files, so each iteration prepares a fresh old copy and
    // downloads again with the timer stopped.
    state.PauseTiming();
    auto install = std::make_unique<testkit::TempFolder>();
    const std::filesystem::path folder = install->path();
    updatetest::WriteFiles(folder, old_files);
    testkit::WriteWholeFile(folder / L"version.txt", "0.7.7\n");
    StartUpdateCheck(folder);
    WaitWhile(UpdateState::Checking);
    StartUpdateDownload();
    WaitWhile(UpdateState::Downloading);
    if (CurrentUpdateState() != UpdateState::Ready) state.SkipWithError("the download failed");
    std::string error;
    state.ResumeTiming();
    if (!InstallUpdate(&error)) state.SkipWithError(error.c_str());
    state.PauseTiming();
    install.reset();  // removing 384 MB is not part of the install
    state.ResumeTiming();
  }
  // Counts the 192 MB of new files and not the backups, so the rate compares directly with the
  // plain copy's.
  state.SetBytesProcessed(int64_t(3 * kFileBytes) * state.iterations());
}
BENCHMARK(BM_InstallUpdate)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CopyFileW(benchmark::State& state) {
  testkit::TempFolder target;
  for (auto _ : state) {
    for (const char* name : kNames) {
      const std::wstring wide(name, name + strlen(name));
      // FALSE allows overwriting, which the second and third iterations need because the target
      // folder is reused.
      CopyFileW((Release() / wide).c_str(), (target.path() / wide).c_str(), FALSE);
    }
  }
  state.SetBytesProcessed(int64_t(3 * kFileBytes) * state.iterations());
}
BENCHMARK(BM_CopyFileW)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
