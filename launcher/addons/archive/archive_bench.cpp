// Archive speed, each against the plain operation it stands in for, in the
// same run:
// - building an archive from 256 files of 4 MiB (each read from its file
//   while WriteArchive writes the archive) against copying the same files
//   into one file with plain reads and writes;
// - reading a 64 MiB stored member of a nested archive against a plain seek
//   and read of the same bytes;
// - unpacking a compressed 64 MiB member against a plain read of its stream
//   and one uncompress.
// The files live in a temporary folder made on first use. The plain runs
// report the ratio of the archive run to them (best of their iterations).
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "launcher/addons/archive/archive_builder.h"
#include "launcher/addons/archive/archive_stream.h"
#include "tests/support/bgfa_writer.h"
#include "tests/support/run_program.h"

namespace {

// At 256 files of 4 MiB, an iteration of the build or copy benchmark moves 1 GiB, and the
// temporary folder has to hold the inputs beside both outputs.
constexpr int kFiles = 256;
constexpr size_t kFileSize = 4 << 20;
constexpr size_t kMemberSize = 64 << 20;

std::unique_ptr<testkit::TempFolder> g_folder;
// Best time so far by name. It is shared between benchmarks: an archive run leaves its time here,
// and the plain run registered after it reads that time in Report. Changing the registration order
// would lose the ratio.
std::map<std::string, double> g_best_seconds;

// The folder lives in a global, so the benchmarks share one set of input files instead of writing
// them again for each run.
const std::filesystem::path& Folder() {
  if (!g_folder) g_folder = std::make_unique<testkit::TempFolder>();
  return g_folder->path();
}

std::filesystem::path InputFile(int i) { return Folder() / ("input" + std::to_string(i) + ".bin"); }

void MakeInputFiles() {
  // The static initialiser runs the lambda once per process, so whichever of the build and copy
  // benchmarks comes first pays for the files, before its own timing begins.
  static const bool made = [] {
    std::string bytes(kFileSize, '\0');
    for (int i = 0; i < kFiles; ++i) {
      // One byte in 64 is set and the rest stay zero, which is enough to make neighbouring files
      // differ. In file 3, byte 128 becomes 3 + 2 = 5.
      for (size_t j = 0; j < bytes.size(); j += 64) bytes[j] = char(i + j / 64);
      testkit::WriteWholeFile(InputFile(i), bytes);
    }
    return true;
  }();
  (void)made;
}

void Record(const std::string& name, std::chrono::steady_clock::time_point start) {
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // Keeps the minimum rather than a mean, so one iteration slowed by other work on the machine
  // doesn't distort the ratio. The first time under a name is taken as it is.
  auto found = g_best_seconds.find(name);
  if (found == g_best_seconds.end() || s < found->second) g_best_seconds[name] = s;
}

void Report(benchmark::State& state, const std::string& ours, const std::string& plain) {
  const auto a = g_best_seconds.find(ours);
  const auto b = g_best_seconds.find(plain);
  // Either time is missing when its benchmark was filtered out of the run. Looking names up with
  // find and returning here leaves the counters out instead of dividing by a zero that operator[]
  // would have inserted.
  if (a == g_best_seconds.end() || b == g_best_seconds.end()) return;
  state.counters[ours + "_ms"] = a->second * 1e3;
  state.counters[plain + "_ms"] = b->second * 1e3;
  // Above 1 the archive path is the slower one: 600 ms against 400 ms reports 1.5.
  state.counters["ratio"] = a->second / b->second;
}

// The 64 MiB members: a library holding a stored member, nested in an
// outer archive, and a compressed member of the outer archive.
const std::filesystem::path& MemberArchive() {
  static const std::filesystem::path path = [] {
    std::string member(kMemberSize, '\0');
    // The multiplication spreads the index over the byte range, giving varied content: byte 0 is 0
    // and byte 1 is 2654435761 >> 13 = 324027, whose low eight bits are 187.
    for (size_t i = 0; i < member.size(); ++i) member[i] = char((i * 2654435761u) >> 13);
    testkit::BgfaPlan library;
    library.shift = 11;
    library.entries = {testkit::BgfaEntry{.name = "member.bin", .payload = member}};
    std::string compressible(kMemberSize, '\0');
    // An eight-letter pattern that moves up by one character every MiB, so it packs well without
    // being a single run: byte 0 is 's' and byte 1048576 is 't'.
    for (size_t i = 0; i < compressible.size(); ++i) compressible[i] = char("stadium "[i % 8] + (i >> 20));
    testkit::BgfaPlan outer;
    outer.shift = 11;
    outer.entries = {
        testkit::BgfaEntry{.name = "first.txt", .payload = "first"},
        testkit::BgfaEntry{.name = "library.big", .payload = testkit::BgfaArchive(library)},
        testkit::BgfaEntry{.name = "packed.bin", .payload = compressible, .zlib = true},
    };
    const auto p = Folder() / "members.ast";
    testkit::WriteBgfaFile(p, outer);
    return p;
  }();
  return path;
}

void BM_BuildArchiveFromFiles(benchmark::State& state) {
  MakeInputFiles();
  testkit::BgfaPlan plan;
  plan.shift = 11;
  plan.tags = {"DATA"};
  // The template is parsed before the loop, so its cost stays out of the timing. It has no entries
  // and supplies the shift and the tag list.
  const addons::Archive templ(addons::BytesSource(testkit::BgfaArchive(plan)));
  const auto out_path = Folder() / "built.ast";
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    std::vector<addons::NewEntry> entries;
    entries.reserve(kFiles);
    for (int i = 0; i < kFiles; ++i) {
      // Opening the inputs is part of the timed work, as it is in the copy benchmark. The entry
      // holds no bytes; they are read while WriteArchive runs.
      entries.push_back(addons::SourceEntry(addons::OpenFile(InputFile(i)), "file" + std::to_string(i), "DATA"));
    }
    std::ofstream out(out_path, std::ios::binary | std::ios::trunc);
    const bool written = addons::WriteArchive(entries, templ, out);
    entries.clear();
    // Closing flushes the stream, so late write errors show in the check below and the flush
    // counts in the recorded time.
    out.close();
    if (!written || !out) state.SkipWithError("the archive couldn't be written");
    Record("build", start);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kFiles * int64_t(kFileSize));
}
BENCHMARK(BM_BuildArchiveFromFiles)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CopyFilesIntoOne(benchmark::State& state) {
  MakeInputFiles();
  const auto out_path = Folder() / "copied.bin";
  std::string buffer(kFileSize, '\0');
  for (auto _ : state) {
    // The buffer above is allocated once outside the loop, so the baseline measures opening,
    // reading and writing rather than allocation.
    const auto start = std::chrono::steady_clock::now();
    std::ofstream out(out_path, std::ios::binary | std::ios::trunc);
    for (int i = 0; i < kFiles; ++i) {
      std::ifstream in(InputFile(i), std::ios::binary);
      in.read(buffer.data(), std::streamsize(buffer.size()));
      out.write(buffer.data(), in.gcount());
    }
    out.close();
    if (!out) state.SkipWithError("the copy couldn't be written");
    Record("copy", start);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kFiles * int64_t(kFileSize));
  // Runs after the loop, when the best copy time is known; the build time must have been recorded
  // by then.
  Report(state, "build", "copy");
}
BENCHMARK(BM_CopyFilesIntoOne)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReadNestedStoredMember(benchmark::State& state) {
  const auto path = MemberArchive();
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    // Opening and parsing are inside the timing, so the figure covers finding the member through
    // two tables as well as reading it.
    const addons::Archive archive(addons::OpenFile(path));
    const addons::Entry* library = addons::FindEntry(archive, "library.big");
    const addons::Archive nested = archive.Part(library->offset, library->stored_size);
    const std::string bytes = addons::UnpackEntry(nested, *addons::FindEntry(nested, "member.bin"));
    benchmark::DoNotOptimize(bytes.data());
    if (bytes.size() != kMemberSize) state.SkipWithError("wrong member size");
    Record("nested", start);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kMemberSize));
}
BENCHMARK(BM_ReadNestedStoredMember)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_PlainSeekAndRead(benchmark::State& state) {
  const auto path = MemberArchive();
  uint64_t at = 0;
  {
    const addons::Archive archive(addons::OpenFile(path));
    const addons::Entry* library = addons::FindEntry(archive, "library.big");
    const addons::Archive nested = archive.Part(library->offset, library->stored_size);
    // The member's offset counts from the start of the nested library, so the library's own offset
    // is added to get a position in the file. A library at 4096 with a member at 2048 inside it
    // would give 6144.
    at = library->offset + addons::FindEntry(nested, "member.bin")->offset;
  }
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    std::ifstream in(path, std::ios::binary);
    // Plain new leaves the array uninitialised, where a std::string would first fill 64 MiB with
    // zeros and slow the baseline.
    std::unique_ptr<char[]> bytes(new char[kMemberSize]);
    in.seekg(std::streamoff(at));
    in.read(bytes.get(), std::streamsize(kMemberSize));
    benchmark::DoNotOptimize(bytes.get());
    if (!in) state.SkipWithError("plain read failed");
    Record("plain_read", start);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kMemberSize));
  Report(state, "nested", "plain_read");
}
BENCHMARK(BM_PlainSeekAndRead)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_UnpackCompressedMember(benchmark::State& state) {
  const auto path = MemberArchive();
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const addons::Archive archive(addons::OpenFile(path));
    const std::string bytes = addons::UnpackEntry(archive, *addons::FindEntry(archive, "packed.bin"));
    benchmark::DoNotOptimize(bytes.data());
    // Checks the unpacked length, stored plus extra bytes, which must come back to the full 64
    // MiB.
    if (bytes.size() != kMemberSize) state.SkipWithError("wrong unpacked size");
    Record("unpack", start);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kMemberSize));
}
BENCHMARK(BM_UnpackCompressedMember)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_PlainReadAndUncompress(benchmark::State& state) {
  const auto path = MemberArchive();
  uint64_t at = 0, stored = 0;
  {
    const addons::Archive archive(addons::OpenFile(path));
    const addons::Entry* packed = addons::FindEntry(archive, "packed.bin");
    // The position and stream length are looked up before the loop, so the baseline times no table
    // parsing.
    at = packed->offset;
    stored = packed->stored_size;
  }
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    std::ifstream in(path, std::ios::binary);
    std::unique_ptr<char[]> stream(new char[stored]);
    in.seekg(std::streamoff(at));
    in.read(stream.get(), std::streamsize(stored));
    std::unique_ptr<char[]> bytes(new char[kMemberSize]);
    // uncompress reads this as the buffer's capacity and overwrites it with the number of bytes
    // produced, so it must be set again in each iteration.
    uLongf n = kMemberSize;
    const int status = uncompress(reinterpret_cast<Bytef*>(bytes.get()), &n,
                                  reinterpret_cast<const Bytef*>(stream.get()), uLong(stored));
    benchmark::DoNotOptimize(bytes.get());
    if (!in || status != Z_OK || n != kMemberSize) state.SkipWithError("plain unpack failed");
    Record("plain_unpack", start);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kMemberSize));
  Report(state, "unpack", "plain_unpack");
}
BENCHMARK(BM_PlainReadAndUncompress)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
