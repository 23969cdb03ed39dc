// MakeStadiums over 600 MB of VOSK 13 packages (thirty packages of 20 MB,
// mostly one stored entry each, from archive files) against the plain work
// it can't do without in the same run: reading the same package bytes from
// the file and concatenating them. The second run reports the ratio (best
// times).
#include <benchmark/benchmark.h>

#include <fstream>

#include "launcher/addons/stadiums/stadium_packages.h"
#include "tests/support/best_times.h"
#include "tests/support/installed_game.h"
#include "tests/support/run_program.h"
#include "tests/support/stadium_archives.h"

namespace {

// Shared by both benchmarks: the first records "stadiums" and the second reads it for the ratio,
// so they must stay registered in this order.
testkit::BestTimes g_times;
constexpr uint64_t kFiller = 20u << 20;

struct Files {
  testkit::TempFolder folder;
  std::filesystem::path installed, vosk13;
};

// The two archives are written on the first call and kept for the process; both benchmarks call
// this before their timed loop, so the writing isn't measured.
const Files& TheFiles() {
  static Files files;
  // This static initialiser runs once, and `files` above is already built when it does.
  static bool made = [] {
    files.installed = files.folder.path() / "installed.AST";
    files.vosk13 = files.folder.path() / "vosk13.AST";
    testkit::WriteWholeFile(files.installed, testkit::InstalledArchive("qkl_fe2ig", {}));
    testkit::Vosk13Plan plan;
    plan.filler = kFiller;
    testkit::WriteWholeFile(files.vosk13, testkit::Vosk13Fe2igArchive(plan));
    return true;
  }();
  (void)made;
  return files;
}

void BM_MakeStadiums(benchmark::State& state) {
  const Files& files = TheFiles();
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    // Opening both archives counts as part of the measured work.
    const addons::Archive installed(addons::OpenFile(files.installed));
    const addons::Archive vosk13(addons::OpenFile(files.vosk13));
    const std::vector<addons::NewEntry> made = addons::MakeStadiums(installed, vosk13);
    benchmark::DoNotOptimize(made.data());
    g_times.Record("stadiums", start);
  }
}
BENCHMARK(BM_MakeStadiums)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReadAndConcatenatePackages(benchmark::State& state) {
  const Files& files = TheFiles();
  std::vector<std::pair<uint64_t, uint64_t>> ranges;
  {
    const addons::Archive vosk13(addons::OpenFile(files.vosk13));
    for (const addons::Entry& e : vosk13.entries) {
      // A package holds the filler plus its own archive bytes, so its size is above the filler's;
      // smaller entries are passed over.
      if (e.stored_size > kFiller) ranges.push_back({e.offset, e.stored_size});
    }
  }
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    std::ifstream in(files.vosk13, std::ios::binary);
    uint64_t total = 0;
    for (const auto& range : ranges) total += range.second;
    std::string out(size_t(total), '\0');
    size_t put = 0;
    for (const auto& [at, size] : ranges) {
      in.seekg(std::streamoff(at));
      in.read(out.data() + put, std::streamsize(size));
      put += size_t(size);
    }
    benchmark::DoNotOptimize(out.data());
    // A failed seek or read leaves the stream in a failed state, so one test after the loop covers
    // all ranges; 30 is two packages for each of 15 stadiums.
    if (!in || ranges.size() != 30) state.SkipWithError("plain read failed");
    g_times.Record("plain", start);
  }
  // Keeps the ratio from dividing by zero; the recorded times are in seconds, hence the factor 1e3
  // for milliseconds.
  if (g_times.Best("plain") > 0) {
    state.counters["stadiums_ms"] = g_times.Best("stadiums") * 1e3;
    state.counters["plain_ms"] = g_times.Best("plain") * 1e3;
    state.counters["ratio"] = g_times.Best("stadiums") / g_times.Best("plain");
  }
}
BENCHMARK(BM_ReadAndConcatenatePackages)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
