// Rebuilding the teamlogos library with the eight preview placeholders
// (MakePictureLibrary on an installed archive file: 200 compressed 0x60060
// logos) against the plain work it can't do without in the same run:
// reading the library's stored bytes from the file and copying the eight
// blank pictures. The second run reports the ratio (best times).
#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>

#include "launcher/addons/pictures/blank_xpr.h"
#include "launcher/addons/pictures/picture_library.h"
#include "tests/support/best_times.h"
#include "tests/support/installed_game.h"
#include "tests/support/run_program.h"

namespace {

// Shared by both benchmarks: one records "rebuild", the other "plain", so the ratio needs both to
// run in one process, in the order they are registered.
testkit::BestTimes g_times;

// Both statics are set up on the first call, folder before path because path's initialiser writes
// into it; later calls return the same file without building it again.
const std::filesystem::path& ArchiveFile() {
  static testkit::TempFolder folder;
  static const std::filesystem::path path = [] {
    testkit::InstalledGamePlan plan;
    plan.logo_count = 200;
    const auto p = folder.path() / "qkl_fe2ig.AST";
    testkit::WriteWholeFile(p, testkit::InstalledArchive("qkl_fe2ig", plan));
    return p;
  }();
  return path;
}

std::vector<addons::StadiumPicture> Previews() {
  std::vector<addons::StadiumPicture> previews;
  for (uint32_t id = 900; id < 908; ++id) previews.push_back({id, addons::BlankXpr()});
  return previews;
}
// The same ids as Previews gives. A picture whose id was absent here would be compressed, and the
// run would time other work.
const std::set<uint32_t> kIds = {900, 901, 902, 903, 904, 905, 906, 907};

void BM_MakeTeamLogosWithPlaceholders(benchmark::State& state) {
  const auto path = ArchiveFile();
  const std::vector<addons::StadiumPicture> previews = Previews();
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    // Opened inside the timed part, so the rebuild's time includes reading the outer archive's
    // table.
    const addons::Archive outer(addons::OpenFile(path));
    const addons::NewEntry library = addons::MakePictureLibrary(outer, "teamlogos", previews, kIds);
    benchmark::DoNotOptimize(library.payload.data());
    g_times.Record("rebuild", start);
  }
}
BENCHMARK(BM_MakeTeamLogosWithPlaceholders)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ReadLibraryAndCopyBlanks(benchmark::State& state) {
  const auto path = ArchiveFile();
  const std::vector<addons::StadiumPicture> previews = Previews();
  uint64_t at = 0, size = 0;
  {
    // The library's place is looked up once before the loop, so the plain run isn't charged for
    // parsing a table.
    const addons::Archive outer(addons::OpenFile(path));
    const addons::Entry* e = addons::FindEntry(outer, addons::PictureLibraryName("teamlogos"));
    at = e->offset;
    size = e->stored_size;
  }
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    std::ifstream in(path, std::ios::binary);
    std::string out(size_t(size), '\0');
    in.seekg(std::streamoff(at));
    in.read(out.data(), std::streamsize(size));
    for (const addons::StadiumPicture& p : previews) out += p.bytes;
    benchmark::DoNotOptimize(out.data());
    // A short read puts the stream in its fail state; the time would then stand for less than the
    // whole library.
    if (!in) state.SkipWithError("plain read failed");
    g_times.Record("plain", start);
  }
  // The guard keeps the ratio from dividing by zero. Best times of 0.030 and 0.010 give the
  // counters 30, 10 and 3.
  if (g_times.Best("plain") > 0) {
    state.counters["rebuild_ms"] = g_times.Best("rebuild") * 1e3;
    state.counters["plain_ms"] = g_times.Best("plain") * 1e3;
    state.counters["ratio"] = g_times.Best("rebuild") / g_times.Best("plain");
  }
}
BENCHMARK(BM_ReadLibraryAndCopyBlanks)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
