// FileSha256Hex of a 256 MB file against reading the same file in 1 MiB
// blocks with ReadFile: what the digest costs on top of the reading.
#include <benchmark/benchmark.h>
#include <windows.h>

#include <vector>

#include "launcher/service/update/release_file_digest.h"
#include "tests/support/run_program.h"

namespace {

constexpr size_t kFileBytes = 256u << 20;

// The static initialiser writes the file on the first call; later calls return the same path, so
// both benchmarks read the same bytes.
const std::filesystem::path& BigFile() {
  static testkit::TempFolder folder;
  static const std::filesystem::path file = [] {
    const std::filesystem::path path = folder.path() / L"release.bin";
    HANDLE out = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    std::vector<uint8_t> block(1 << 20);
    for (size_t done = 0; done < kFileBytes; done += block.size()) {
      // Sets one byte in 64, shifted by the block number: block 0 starts with 0, block 1 with 1,
      // so the 256 blocks all differ.
      for (size_t i = 0; i < block.size(); i += 64) block[i] = uint8_t(done / block.size() + i);
      DWORD wrote = 0;
      WriteFile(out, block.data(), DWORD(block.size()), &wrote, nullptr);
    }
    CloseHandle(out);
    return path;
  }();
  return file;
}

void BM_FileSha256Hex(benchmark::State& state) {
  // Called before the timed loop, so that writing the file is not measured.
  const std::filesystem::path& file = BigFile();
  for (auto _ : state) benchmark::DoNotOptimize(FileSha256Hex(file));
  state.SetBytesProcessed(int64_t(kFileBytes) * state.iterations());
}
// The count is fixed at three passes, 768 MiB of reading, instead of being chosen by the library.
BENCHMARK(BM_FileSha256Hex)->Unit(benchmark::kMillisecond)->Iterations(3);

// Block size and sequential-scan hint must stay equal to those in FileSha256Hex, or the difference
// between the two results would include a difference in reading.
void BM_ReadFile1MiB(benchmark::State& state) {
  const std::filesystem::path& file = BigFile();
  std::vector<uint8_t> block(1 << 20);
  for (auto _ : state) {
    HANDLE in = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    DWORD got = 0;
    uint64_t total = 0;
    while (ReadFile(in, block.data(), DWORD(block.size()), &got, nullptr) && got != 0) total += got;
    CloseHandle(in);
    // Keeps the compiler from treating the total as unused.
    benchmark::DoNotOptimize(total);
  }
  state.SetBytesProcessed(int64_t(kFileBytes) * state.iterations());
}
BENCHMARK(BM_ReadFile1MiB)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
