// Kit unpacking throughput: the streaming reader (and the whole unpack into
// files) against one-shot ZSTD_decompress of the same payload in memory.
#include <benchmark/benchmark.h>
#include <zstd.h>

#include <atomic>
#include <filesystem>
#include <random>

#include "launcher/shell/build/build_run_folders.h"
#include "launcher/shell/build/kit_reader.h"
#include "launcher/shell/build/kit_unpack.h"
#include "tests/support/kit_writer.h"
#include "tests/support/run_program.h"

namespace {

// Magic and count, then one entry: it must match the single-game header that BenchKit writes.
constexpr uint64_t kPayloadOffset = 12 + 32;

// About 48 MB of members that compress about as well as program files:
// words from a small vocabulary mixed with random bytes.
struct BenchKit {
  testkit::TempFolder folder;
  std::string raw;
  std::string packed;
  BenchKit() {
    // The fixed seed gives the same payload in every run, so results can be compared.
    std::mt19937 rng(12345);
    std::vector<testkit::KitMember> members;
    for (int m = 0; m < 96; ++m) {
      std::string data;
      data.reserve(512 * 1024);
      // The last piece may carry a member a few bytes past 512 KiB.
      while (data.size() < 512 * 1024) {
        const uint32_t r = rng();
        if (r % 4 == 0) {
          data.append(reinterpret_cast<const char*>(&r), 4);
        } else {
          static const char* kWords[] = {"mov ", "call ", "ret\n", "r3, ", "0x8200", "lwz ", "stw ", "bl "};
          data += kWords[r % 8];
        }
      }
      members.push_back({"lib/part" + std::to_string(m) + ".bin", std::move(data)});
    }
    raw = testkit::MakeKitPayload(members);
    // The packed bytes stay in memory for the one-shot benchmark and also go into kit.pak for the
    // two that read a file.
    packed = testkit::CompressKitPayload(raw, 9);
    testkit::WriteWholeFile(folder.path() / L"kit.pak",
                            testkit::MakeKitHeader({{"vosk12", "0123456789abcdef"}}) + packed);
  }
};

// The kit is made on the first call and shared by the benchmarks. Each calls this before its loop,
// which keeps the making out of the measured time.
BenchKit& Kit() {
  static BenchKit kit;
  return kit;
}

void BM_OneShotDecompress(benchmark::State& state) {
  BenchKit& kit = Kit();
  // Allocated once, outside the loop, so that only the decompression is measured.
  std::string out(kit.raw.size(), '\0');
  for (auto _ : state) {
    const size_t n = ZSTD_decompress(out.data(), out.size(), kit.packed.data(), kit.packed.size());
    if (ZSTD_isError(n) || n != kit.raw.size()) state.SkipWithError("decompress failed");
    benchmark::DoNotOptimize(out.data());
  }
  // Counts decompressed bytes, as the other two benchmarks do, so the three rates compare
  // directly.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kit.raw.size()));
}
BENCHMARK(BM_OneShotDecompress)->Unit(benchmark::kMillisecond);

void BM_KitReaderStream(benchmark::State& state) {
  BenchKit& kit = Kit();
  // The same piece size as in UnpackKit, so the difference between the two benchmarks is the work
  // on members and files.
  std::vector<char> piece(64 * 1024);
  for (auto _ : state) {
    // A reader makes a single pass, so each round needs a new one; opening the file is part of the
    // measured time.
    KitReader reader;
    reader.Open(kit.folder.path() / L"kit.pak", kPayloadOffset);
    size_t left = kit.raw.size();
    while (left > 0) {
      const size_t take = std::min(left, piece.size());
      if (!reader.ReadExact(piece.data(), take)) state.SkipWithError("read failed");
      left -= take;
    }
    benchmark::DoNotOptimize(piece.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kit.raw.size()));
}
BENCHMARK(BM_KitReaderStream)->Unit(benchmark::kMillisecond);

void BM_UnpackKitToFiles(benchmark::State& state) {
  BenchKit& kit = Kit();
  const std::filesystem::path to = kit.folder.path() / L"kit.part";
  // Never set, so each unpack runs until the payload's end or an error.
  const std::atomic<bool> stop{false};
  for (auto _ : state) {
    KitReader reader;
    reader.Open(kit.folder.path() / L"kit.pak", kPayloadOffset);
    if (UnpackKit(reader, to, stop) != UnpackResult::kComplete) state.SkipWithError("unpack failed");
    // Deleting the files is kept out of the measured time, and the next round starts without the
    // old folder.
    state.PauseTiming();
    RemoveTree(to);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kit.raw.size()));
}
BENCHMARK(BM_UnpackKitToFiles)->Unit(benchmark::kMillisecond);

}  // namespace
