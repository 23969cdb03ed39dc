// Disc image reader speed: listing an image of 100000 files, and reading a
// 1 GB file out of an image through the reader's stream (as the game import
// copies it) against reading the same bytes from a plain file.
//
// The images and the plain file live in a folder under the system's
// temporary folder, made on first use and removed when the program ends.
// The plain-file run also reports the ratio of the image read to it.
#include <benchmark/benchmark.h>
#include <windows.h>

#include <chrono>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "launcher/shell/disc/xbox_image.h"
#include "tests/support/run_program.h"
#include "tests/support/xdvdfs_writer.h"

namespace {

// Times the disc reader in two ways: opening an image that lists 100000 files, and streaming a 1
// GiB file out of an image beside a plain Windows read of the same length. The input files are
// built once per process, when a benchmark first asks for their path. The two read benchmarks
// share their best speeds through a map, so the plain-file run can report a ratio if the image run
// came first.
constexpr int kListedFiles = 100000;
constexpr uint64_t kBigFileSize = 1ull << 30;
constexpr size_t kChunk = 1 << 20;  // the import copies in chunks of this order

std::unique_ptr<testkit::TempFolder> g_folder;
// Fastest pass so far, in 1e9 bytes per second, under the keys "image stream" and "plain
// ReadFile".
std::map<std::string, double> g_best_gb_per_s;

const std::filesystem::path& Folder() {
  if (!g_folder) g_folder = std::make_unique<testkit::TempFolder>();
  return g_folder->path();
}

// Spreads the files over 100 folders of 1000, so file 12345 becomes data12/file345.bin.
const std::filesystem::path& ManyFilesImage() {
  static const std::filesystem::path path = [] {
    testkit::XdvdfsWriter writer(0xFD90000);
    for (int i = 0; i < kListedFiles; ++i) {
      writer.AddFile(
          "data" + std::to_string(i / 1000) + "/file" + std::to_string(i % 1000) + ".bin", "x");
    }
    auto p = Folder() / L"many.iso";
    writer.Write(p);
    return p;
  }();
  return path;
}

const std::filesystem::path& BigFileImage() {
  static const std::filesystem::path path = [] {
    testkit::XdvdfsWriter writer(0xFD90000);
    writer.AddSizedFile("media/big.bin", kBigFileSize, testkit::Fill::kPattern);
    auto p = Folder() / L"big.iso";
    writer.Write(p);
    return p;
  }();
  return path;
}

const std::filesystem::path& PlainFile() {
  static const std::filesystem::path path = [] {
    auto p = Folder() / L"big.bin";
    std::ofstream out(p, std::ios::binary);
    std::string block(4 << 20, '\0');
    // The 4 MiB block divides 1 GiB evenly, so 256 writes end exactly at kBigFileSize, the length
    // the benchmark checks.
    for (uint64_t done = 0; done < kBigFileSize; done += block.size()) {
      for (size_t i = 0; i < block.size(); ++i) block[i] = char(testkit::PatternByte(done + i));
      out.write(block.data(), std::streamsize(block.size()));
    }
    if (!out) throw std::runtime_error("the plain file can't be written");
    return p;
  }();
  return path;
}

// The first pass under a name meets the map's default of 0 and is stored. 1 GiB in 0.5 s gives
// about 2.15, since the divisor is 1e9 and not 2^30.
void Record(const std::string& name, double seconds, uint64_t bytes) {
  double gbps = double(bytes) / seconds / 1e9;
  double& best = g_best_gb_per_s[name];
  if (gbps > best) best = gbps;
}

void BM_ListImageOfHundredThousandFiles(benchmark::State& state) {
  // Fetching the path before the loop keeps the building of the image out of the timing.
  const auto path = ManyFilesImage();
  for (auto _ : state) {
    iso::XboxImage image;
    std::string error;
    if (!image.Open(path, error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    benchmark::DoNotOptimize(image.files.data());
    if (image.files.size() != size_t(kListedFiles)) state.SkipWithError("wrong file count");
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kListedFiles);
}
BENCHMARK(BM_ListImageOfHundredThousandFiles)->Unit(benchmark::kMillisecond);

void BM_ReadGigabyteFromImage(benchmark::State& state) {
  const auto path = BigFileImage();
  iso::XboxImage image;
  std::string error;
  if (!image.Open(path, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  const iso::File* big = image.Find("media/big.bin");
  std::vector<char> buffer(kChunk);
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    // seekg fails on a stream whose fail bit is set, so the state is cleared before going back to
    // the file's start.
    image.stream.clear();
    image.stream.seekg(std::streamoff(big->offset));
    for (uint64_t left = big->size; left > 0;) {
      size_t n = size_t(std::min<uint64_t>(left, kChunk));
      if (!image.stream.read(buffer.data(), std::streamsize(n))) {
        state.SkipWithError("image read failed");
        return;
      }
      left -= n;
    }
    benchmark::DoNotOptimize(buffer.data());
    Record("image stream",
           std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
           big->size);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(big->size));
}
BENCHMARK(BM_ReadGigabyteFromImage)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReadGigabytePlainFile(benchmark::State& state) {
  const auto path = PlainFile();
  std::vector<char> buffer(kChunk);
  for (auto _ : state) {
    // The clock starts before CreateFileW and is read after CloseHandle, so this figure includes
    // opening and closing; the image run has its stream open before its clock starts.
    auto start = std::chrono::steady_clock::now();
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      state.SkipWithError("the plain file can't be opened");
      return;
    }
    uint64_t total = 0;
    DWORD got = 0;
    // At the end of the file ReadFile succeeds with 0 bytes, hence the test of got. A failed read
    // also ends the loop and then shows up as a short total.
    while (ReadFile(file, buffer.data(), DWORD(buffer.size()), &got, nullptr) && got > 0)
      total += got;
    CloseHandle(file);
    benchmark::DoNotOptimize(buffer.data());
    if (total != kBigFileSize) {
      state.SkipWithError("plain read came short");
      return;
    }
    Record("plain ReadFile",
           std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), total);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBigFileSize));
  // Benchmarks run in the order they are registered, so the image speed is there unless a filter
  // left that run out. Speeds of 2.0 (image) and 2.5 (plain) would give image_vs_plain 0.8.
  const auto image = g_best_gb_per_s.find("image stream");
  if (image != g_best_gb_per_s.end()) {
    state.counters["image_GBps"] = image->second;
    state.counters["plain_GBps"] = g_best_gb_per_s["plain ReadFile"];
    state.counters["image_vs_plain"] = image->second / g_best_gb_per_s["plain ReadFile"];
  }
}
BENCHMARK(BM_ReadGigabytePlainFile)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
