// NtReadFile throughput against the host's own ReadFile on the same file:
// 64 MB in 1 MB reads at explicit offsets.
#include <benchmark/benchmark.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "runtime/memory/guest_bytes.h"
#include "runtime/binding/guest_import.h"
#include "runtime/memory/guest_memory.h"
#include "runtime/log/text_convert.h"
#include "services/fs/guest_paths.h"
#include "tests/support/guest_scratch.h"
#include "tests/support/run_program.h"

namespace {

// One iteration moves kTotal / kChunk = 64 chunks in either benchmark, so their byte rates compare
// directly.
constexpr uint32_t kChunk = 1u << 20;
constexpr uint32_t kTotal = 64u << 20;

// Builds the file both benchmarks read and points the guest file system at its folders, which
// gives the guest side its game: path. The stream is closed first, so all 64 MB have left its
// buffer before anything opens the file.
struct BenchFile {
  BenchFile() {
    std::filesystem::create_directories(temp.path() / L"disc");
    path = temp.path() / L"disc" / L"big.bin";
    std::vector<char> bytes(kChunk);
    for (uint32_t i = 0; i < kChunk; ++i) bytes[i] = static_cast<char>(i * 13);
    std::ofstream out(path, std::ios::binary);
    for (uint32_t k = 0; k < kTotal / kChunk; ++k) out.write(bytes.data(), kChunk);
    out.close();
    InitFileSystem(WideToUtf8((temp.path() / L"disc").wstring()),
                   WideToUtf8((temp.path() / L"userdata").wstring()));
  }
  testkit::TempFolder temp;
  std::filesystem::path path;
};

BenchFile& File() {
  static BenchFile* file = new BenchFile;  // kept: the guest handle stays open
  return *file;
}

uint32_t OpenGuest() {
  const std::string name = "game:\\big.bin";
  const uint32_t record = testkit::GuestScratch(32);
  // The record holds the object attributes at 0 and a string descriptor at 16: the word at +4
  // points to the descriptor, which has the name's length at +16 and its address at +20.
  StoreBE32(GuestToHost(record + 4), record + 16);
  StoreBE16(GuestToHost(record + 16), static_cast<uint16_t>(name.size()));
  StoreBE32(GuestToHost(record + 20), testkit::GuestCString(name));
  const uint32_t handle_out = testkit::GuestScratch(8);
  PPCContext ctx = testkit::MakeGuestContext();
  ctx.r3 = handle_out;
  ctx.r4 = 0x80000000;
  ctx.r5 = record;
  ctx.r10 = 1;
  testkit::CallImport("NtCreateFile", ctx);
  return LoadBE32(GuestToHost(handle_out));
}

void BM_NtReadFile64MB(benchmark::State& state) {
  // The first call creates the file and sets up the file system, so it must come before OpenGuest.
  File();
  const uint32_t handle = OpenGuest();
  const uint32_t buffer = testkit::GuestScratch(kChunk);
  const uint32_t status_block = testkit::GuestScratch(8);
  const uint32_t offset = testkit::GuestScratch(8);
  PPCFunc* read = FindGuestImport("NtReadFile");
  PPCContext ctx = testkit::MakeGuestContext();
  for (auto _ : state) {
    for (uint32_t at = 0; at < kTotal; at += kChunk) {
      StoreBE64(GuestToHost(offset), at);
      // The call returns its status in r3, over the handle, so the arguments are loaded again for
      // each read.
      ctx.r3 = handle;
      ctx.r4 = 0;
      ctx.r5 = 0;
      ctx.r6 = 0;
      ctx.r7 = status_block;
      ctx.r8 = buffer;
      ctx.r9 = kChunk;
      ctx.r10 = offset;
      read(ctx, GuestBase());
      if (ctx.r3 != 0) state.SkipWithError("NtReadFile failed");
    }
    benchmark::DoNotOptimize(*GuestToHost(buffer));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kTotal);
}
// Wall time is measured, so waiting for the host file counts and not just CPU time.
BENCHMARK(BM_NtReadFile64MB)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_HostReadFile64MB(benchmark::State& state) {
  // File() also creates the file when this benchmark runs alone.
  HANDLE file = CreateFileW(File().path.c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  std::vector<uint8_t> buffer(kChunk);
  for (auto _ : state) {
    for (uint32_t at = 0; at < kTotal; at += kChunk) {
      OVERLAPPED o{};
      // Offsets stay below 64 MB, so OffsetHigh can remain 0.
      o.Offset = at;
      DWORD done = 0;
      if (!ReadFile(file, buffer.data(), kChunk, &done, &o)) state.SkipWithError("ReadFile failed");
    }
    benchmark::DoNotOptimize(buffer[0]);
  }
  CloseHandle(file);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kTotal);
}
BENCHMARK(BM_HostReadFile64MB)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
