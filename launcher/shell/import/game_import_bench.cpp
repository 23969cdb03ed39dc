// Game import speed: importing a 1 GB disc image (identification, the copy
// through one buffer and the move into place) against CopyFileW of the same
// image file. The import run reports its ratio to CopyFileW (the goal is at
// least 0.8). Files live under the system's temporary folder and are removed
// when the program ends.
#include <benchmark/benchmark.h>
#include <windows.h>

#include <chrono>
#include <memory>
#include <thread>

#include "launcher/shell/folders/file_tools.h"
#include "launcher/shell/import/iso_watcher.h"
#include "tests/support/run_program.h"
#include "tests/support/title_xex.h"
#include "tests/support/xdvdfs_writer.h"

namespace {

// The size of the game's files together, 1,073,741,824 bytes: big.bin is made 256 bytes smaller to
// leave room for the default.xex. Both benchmarks divide this same number by their time, so the
// ratio of their rates is the inverse ratio of their times.
constexpr uint64_t kDiscBytes = 1ull << 30;

std::unique_ptr<testkit::TempFolder> g_folder;
// The best rate of the CopyFileW benchmark, kept for the import benchmark to compare with. It
// stays 0 when that benchmark did not run or failed at once, and then no ratio is reported.
double g_copyfile_gbps = 0;

const std::filesystem::path& Folder() {
  if (!g_folder) g_folder = std::make_unique<testkit::TempFolder>();
  return g_folder->path();
}

const std::filesystem::path& GigabyteImage() {
  // The static local builds the image once, on the first call, outside the timed part. The library
  // may enter a benchmark function more than once, and writing a gigabyte each time would be slow.
  static const std::filesystem::path path = [] {
    testkit::XdvdfsWriter writer;
    writer.AddDefaultXex(testkit::kTitleGameA);
    writer.AddSizedFile("media/big.bin", kDiscBytes - 256, testkit::Fill::kPattern);
    auto p = Folder() / L"game.iso";
    writer.Write(p);
    return p;
  }();
  return path;
}

double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_CopyFileWOfTheImage(benchmark::State& state) {
  const auto image = GigabyteImage();
  const auto copy = Folder() / L"copy.iso";
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (!CopyFileW(image.c_str(), copy.c_str(), FALSE)) {
      state.SkipWithError("CopyFileW failed");
      return;
    }
    const double seconds = Seconds(start);
    state.SetIterationTime(seconds);
    // The fastest pass counts, in decimal gigabytes: 0.5 s gives 1073741824 / 0.5 / 1e9, about
    // 2.15.
    g_copyfile_gbps = std::max(g_copyfile_gbps, double(kDiscBytes) / seconds / 1e9);
    DeleteFileW(copy.c_str());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kDiscBytes));
}
BENCHMARK(BM_CopyFileWOfTheImage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ImportGigabyteImage(benchmark::State& state) {
  const auto image = GigabyteImage();
  const auto base = Folder() / L"base";
  IsoWatcher watcher(nullptr);
  watcher.Start(base);  // nothing wanted: the first scan is dropped
  double best = 0;
  for (auto _ : state) {
    // An existing game folder would keep the game from being copied again, so each pass starts
    // without one. A finished import also ends the wish for the game, hence the new SetWanted.
    RemoveTreeNoFollow(base / L"vosk12");
    watcher.SetWanted("vosk12", true);
    // Read before the request: the loop below waits for a change from this value, and a later
    // reading could miss an import that had already ended.
    const int before = watcher.Handled();
    const auto start = std::chrono::steady_clock::now();
    watcher.ImportChosen(image);
    while (watcher.Handled() == before) std::this_thread::sleep_for(std::chrono::microseconds(200));
    const double seconds = Seconds(start);
    if (watcher.TakeImported() != "vosk12") {
      const std::string why = watcher.Message() + watcher.Status("vosk12").text;
      state.SkipWithError(("import failed: " + why).c_str());
      return;
    }
    state.SetIterationTime(seconds);
    best = std::max(best, double(kDiscBytes) / seconds / 1e9);
  }
  watcher.Stop();
  RemoveTreeNoFollow(base);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kDiscBytes));
  state.counters["import_GBps"] = best;
  // Needs the CopyFileW benchmark to have run earlier in the same process, which the order of
  // registration provides. Rates of 1.8 and 2.0 give a ratio of 0.9.
  if (g_copyfile_gbps > 0) {
    state.counters["CopyFileW_GBps"] = g_copyfile_gbps;
    state.counters["import_vs_CopyFileW"] = best / g_copyfile_gbps;
  }
}
BENCHMARK(BM_ImportGigabyteImage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
