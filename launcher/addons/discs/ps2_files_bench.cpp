// Listing speed against the plain operation it stands in for, in the same
// run: Ps2Files of a synthetic image of 50,000 files in 500 folders against
// plain seeks and reads of the same folder extents (the descriptor and the
// 501 folders). Reported: the best time of each and their ratio (the goal is
// at most 2; the listing keeps its paths in one shared text), the listing
// as 50,000 iso::File records, and the time of making and freeing the 50,000
// path strings alone, what that form costs beyond the listing.
#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "launcher/addons/discs/ps2_files.h"
#include "tests/support/iso9660_writer.h"
#include "tests/support/best_times.h"
#include "tests/support/run_program.h"

namespace {

constexpr int kFolders = 500;
constexpr int kFilesPerFolder = 100;

std::unique_ptr<testkit::TempFolder> g_folder;
testkit::BestTimes g_best;

struct Extent {
  uint64_t offset;
  uint64_t length;
};

// The image and the extents of its descriptor and folders.
const std::filesystem::path& Image(std::vector<Extent>& extents) {
  static std::vector<Extent> g_extents;
  static const std::filesystem::path path = [] {
    g_folder = std::make_unique<testkit::TempFolder>();
    testkit::IsoPlan plan;
    for (int f = 0; f < kFolders; ++f) {
      std::vector<testkit::IsoNode> files;
      for (int i = 0; i < kFilesPerFolder; ++i) {
        files.push_back(testkit::IsoFile("FILE" + std::to_string(i) + ".BIN;1", "x"));
      }
      plan.root.children.push_back(testkit::IsoFolder("FOLDER" + std::to_string(f), std::move(files)));
    }
    const std::string image = testkit::IsoImage(plan);
    const auto p = g_folder->path() / "many.iso";
    testkit::WriteWholeFile(p, image);
    // The extents as the listing finds them, read once here from the image.
    g_extents.push_back({0x8000, 2048});
    auto u32 = [&](size_t at) {
      return uint32_t(uint8_t(image[at])) | uint32_t(uint8_t(image[at + 1])) << 8 |
             uint32_t(uint8_t(image[at + 2])) << 16 | uint32_t(uint8_t(image[at + 3])) << 24;
    };
    const uint64_t root = uint64_t(u32(0x8000 + 158)) * 2048, root_length = u32(0x8000 + 166);
    g_extents.push_back({root, root_length});
    for (uint64_t e = 0; e < root_length;) {
      const uint8_t length = uint8_t(image[size_t(root + e)]);
      if (length == 0) {
        e = (e / 2048 + 1) * 2048;
        continue;
      }
      const size_t at = size_t(root + e);
      if (uint8_t(image[at + 32]) > 1) g_extents.push_back({uint64_t(u32(at + 2)) * 2048, u32(at + 10)});
      e += length;
    }
    return p;
  }();
  extents = g_extents;
  return path;
}

void BM_Ps2FilesAgainstPlainReads(benchmark::State& state) {
  std::vector<Extent> extents;
  const auto& image = Image(extents);
  std::string buffer;
  addons::Ps2FileList list;  // reused from listing to listing, as the reads reuse their buffer
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    {
      std::ifstream in(image, std::ios::binary);
      for (const Extent& extent : extents) {
        buffer.resize(size_t(extent.length));
        in.seekg(std::streamoff(extent.offset));
        in.read(buffer.data(), std::streamsize(extent.length));
      }
      if (!in) state.SkipWithError("the plain reads failed");
    }
    g_best.Record("plain", start);

    start = std::chrono::steady_clock::now();
    if (!addons::Ps2Files(image, list) || list.entries.size() != size_t(kFolders) * kFilesPerFolder) {
      state.SkipWithError("the listing failed");
    }
    g_best.Record("listing", start);

    // The form that gives a string per file.
    start = std::chrono::steady_clock::now();
    {
      std::vector<iso::File> files;
      if (!addons::Ps2Files(image, files) || files.size() != size_t(kFolders) * kFilesPerFolder) {
        state.SkipWithError("the listing failed");
      }
    }
    g_best.Record("records", start);

    // The floor under any listing of this shape: the 50,000 path strings
    // alone, made and freed.
    start = std::chrono::steady_clock::now();
    {
      std::vector<iso::File> paths;
      paths.reserve(size_t(kFolders) * kFilesPerFolder);
      for (int i = 0; i < kFolders * kFilesPerFolder; ++i) {
        std::string path;
        path.reserve(22);
        path += "FOLDER123/FILE45.BIN";
        paths.push_back(iso::File{std::move(path), uint64_t(i), 1});
      }
      benchmark::DoNotOptimize(paths.data());
    }
    g_best.Record("paths", start);
  }
  const double a = g_best.Best("listing");
  const double b = g_best.Best("plain");
  state.counters["listing_ms"] = a * 1e3;
  state.counters["plain_ms"] = b * 1e3;
  state.counters["ratio"] = a / b;
  state.counters["records_ms"] = g_best.Best("records") * 1e3;
  state.counters["paths_only_ms"] = g_best.Best("paths") * 1e3;
  state.counters["folders"] = double(extents.size() - 2);
}
BENCHMARK(BM_Ps2FilesAgainstPlainReads)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
