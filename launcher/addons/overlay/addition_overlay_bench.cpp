// Overlay speed against the plain operation it stands in for, in the same
// run: WriteAddition of 1 GiB of new stored entries (256 of 4 MiB) over a
// small base archive, against writing the same payloads into one file with
// plain std::ofstream writes. Reported: the best time of each and their
// ratio (the goal is at most 1.2).
#include <benchmark/benchmark.h>
#include <windows.h>

#include <chrono>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "launcher/addons/overlay/addition_overlay.h"
#include "tests/support/bgfa_writer.h"
#include "tests/support/best_times.h"
#include "tests/support/run_program.h"

namespace {

constexpr int kEntries = 256;
constexpr size_t kEntrySize = 4 << 20;

std::unique_ptr<testkit::TempFolder> g_folder;
testkit::BestTimes g_best;

const std::filesystem::path& Folder() {
  if (!g_folder) g_folder = std::make_unique<testkit::TempFolder>();
  return g_folder->path();
}

const std::vector<addons::NewEntry>& Entries() {
  static const std::vector<addons::NewEntry> entries = [] {
    std::vector<addons::NewEntry> made;
    for (int i = 0; i < kEntries; ++i) {
      std::string bytes(kEntrySize, '\0');
      for (size_t j = 0; j < bytes.size(); j += 64) bytes[j] = char(i + j / 64);
      made.push_back(addons::MakeEntry(std::move(bytes), "pictures\\" + std::to_string(i) + ".dds", "DATA", false));
    }
    return made;
  }();
  return entries;
}

const std::filesystem::path& BaseArchive() {
  static const std::filesystem::path path = [] {
    testkit::BgfaPlan plan;
    plan.tags = {"DATA"};
    plan.shift = 11;
    plan.offset_width = 4;
    plan.stored_width = 4;
    plan.entries = {testkit::BgfaEntry{.name = "first.txt", .payload = "first"}};
    const auto p = Folder() / "qkl_bench.big";
    testkit::WriteBgfaFile(p, plan);
    return p;
  }();
  return path;
}

// Both writers write a new file: the previous output is removed outside the
// timed part, since freeing a 1 GiB file costs the file system about as much
// as writing it and neither writer is the one paying it. The two alternate
// within one benchmark so that a busy machine slows both alike.
// After each timed write the file is flushed to the disk outside the timed
// part, so that neither writer waits for the other's write-back.
void RemoveOutside(benchmark::State& state, const std::filesystem::path& file) {
  state.PauseTiming();
  std::error_code ec;
  std::filesystem::remove(file, ec);
  state.ResumeTiming();
}

void FlushOutside(benchmark::State& state, const std::filesystem::path& file) {
  state.PauseTiming();
  HANDLE h = CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, 0, nullptr);
  if (h != INVALID_HANDLE_VALUE) {
    FlushFileBuffers(h);
    CloseHandle(h);
  }
  state.ResumeTiming();
}

void BM_WriteAdditionAgainstPlainWrites(benchmark::State& state) {
  const auto& entries = Entries();
  const auto& base = BaseArchive();
  const auto overlay = Folder() / "qkl_bench.add";
  const auto plain = Folder() / "plain.bin";
  for (auto _ : state) {
    RemoveOutside(state, plain);
    auto start = std::chrono::steady_clock::now();
    std::ofstream out(plain, std::ios::binary | std::ios::trunc);
    for (const addons::NewEntry& entry : entries) {
      out.write(entry.payload.data(), std::streamsize(entry.payload.size()));
    }
    out.close();
    if (!out) state.SkipWithError("the plain file couldn't be written");
    g_best.Record("plain", start);
    FlushOutside(state, plain);

    RemoveOutside(state, overlay);
    start = std::chrono::steady_clock::now();
    std::map<std::string, uint64_t> offsets;
    addons::WriteAddition(overlay, base, entries, offsets);
    g_best.Record("overlay", start);
    FlushOutside(state, overlay);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * 2 * kEntries * int64_t(kEntrySize));
  const double a = g_best.Best("overlay");
  const double b = g_best.Best("plain");
  state.counters["overlay_ms"] = a * 1e3;
  state.counters["plain_ms"] = b * 1e3;
  state.counters["ratio"] = a / b;
}
BENCHMARK(BM_WriteAdditionAgainstPlainWrites)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
