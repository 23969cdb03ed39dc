// Reading the logo library: ReadTerfLogos of 120 type-5 logos against
// zlib's inflate of the same logos' pixels and palettes (the records that
// ReadTerfLogos gives) compressed at level 9. The zlib run reports the ratio of the two (best
// iterations).
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "launcher/addons/ps2_logos/terf_logos.h"
#include "tests/support/terf_writer.h"
#include "tests/support/type5_encoder.h"

namespace {

// Benchmark name to its shortest iteration in seconds. Record fills it and the zlib benchmark
// reads both names, so the ratio needs the terf run to come earlier in the same process.
std::map<std::string, double> g_best_seconds;

struct Logos {
  std::vector<std::string> entries;  // as the library holds them, unpacked
  std::vector<std::string> records;  // their pixels and palettes
};

Logos MakeLogos() {
  Logos logos;
  for (uint32_t id = 0; id < 120; ++id) {
    std::string packed;
    uint32_t x = id + 1;
    while (packed.size() < 8192) {
      // x depends on the id alone, so each run of the program measures the same logos. Its top
      // byte gives a run of 1 to 24 equal bytes and its second lowest byte their value, which
      // leaves both compressors something to find.
      x = x * 1664525u + 1013904223u;
      packed.append(1 + (x >> 24) % 24, char(x >> 8));
    }
    // The last run can pass 8192 by up to 23 bytes.
    packed.resize(8192);
    testkit::LogoEntry logo;
    logo.pixel_stream = testkit::EncodePixelStream(packed, true);
    for (size_t i = 0; i < logo.palette.size(); ++i) logo.palette[i] = uint8_t(id + i * 9);
    logos.entries.push_back(testkit::LogoEntryBytes(logo));
    logos.records.push_back(testkit::ExpectedLogoRecord(packed, logo.palette));
  }
  return logos;
}

// Built on the first call and shared by both benchmarks. Each calls it before its timed loop, so
// making the logos isn't measured.
const Logos& TheLogos() {
  static const Logos logos = MakeLogos();
  return logos;
}

// Keeps the minimum over all calls with one name, including those from repeated runs of the same
// benchmark, so slow warm-up iterations don't count.
void Record(const std::string& name, std::chrono::steady_clock::time_point start) {
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  auto found = g_best_seconds.find(name);
  if (found == g_best_seconds.end() || s < found->second) g_best_seconds[name] = s;
}

void BM_ReadTerfLogos(benchmark::State& state) {
  testkit::TerfLibrary library;
  // 204 default entries put the logos at 204 to 323, the range ReadTerfLogos takes.
  library.entries.resize(204);
  for (const std::string& e : TheLogos().entries) {
    library.entries.push_back({testkit::Type5Stream(e), 5, uint32_t(e.size())});
  }
  const std::string file = testkit::TerfFile(library);
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const std::string out = addons::ReadTerfLogos(file);
    benchmark::DoNotOptimize(out.data());
    // 120 logos of 4 + 16448 bytes and the 8-byte header make 1974248; a smaller result would mean
    // that logos were left out and the time is not comparable.
    if (out.size() != 8 + 120 * (4 + addons::kLogoRecordSize)) state.SkipWithError("wrong size");
    Record("terf", start);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * 120);
}
BENCHMARK(BM_ReadTerfLogos)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_ZlibInflateOfTheSameLogos(benchmark::State& state) {
  std::vector<std::string> streams;
  for (const std::string& e : TheLogos().records) {
    // compressBound gives room for the worst case; compress2 then sets n to the bytes used, and
    // the resize drops the rest.
    uLongf n = compressBound(uLong(e.size()));
    std::string out(n, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &n, reinterpret_cast<const Bytef*>(e.data()),
              uLong(e.size()), 9);
    out.resize(n);
    streams.push_back(out);
  }
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    for (size_t i = 0; i < streams.size(); ++i) {
      // A new buffer per logo puts allocation into the zlib time, as ReadTerfLogos also allocates
      // its output.
      std::string out(TheLogos().records[i].size(), '\0');
      uLongf n = uLongf(out.size());
      if (uncompress(reinterpret_cast<Bytef*>(out.data()), &n,
                     reinterpret_cast<const Bytef*>(streams[i].data()), uLong(streams[i].size())) != Z_OK) {
        state.SkipWithError("inflate failed");
      }
      benchmark::DoNotOptimize(out.data());
    }
    // One sample covers all 120 logos, like a terf sample.
    Record("zlib", start);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * 120);
  // When a filter leaves the terf benchmark out there is nothing to compare, and the counters are
  // omitted.
  if (g_best_seconds.count("terf")) {
    state.counters["terf_ms"] = g_best_seconds["terf"] * 1e3;
    state.counters["zlib_ms"] = g_best_seconds["zlib"] * 1e3;
    state.counters["ratio"] = g_best_seconds["terf"] / g_best_seconds["zlib"];
  }
}
BENCHMARK(BM_ZlibInflateOfTheSameLogos)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
