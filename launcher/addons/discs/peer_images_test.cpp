// The PlayStation 2 listing of images made by xorriso and genisoimage
// (peer_images.sh) against xorriso's own listing of each: the same files,
// offsets and sizes, names compared upper-cased.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <sstream>

#include "launcher/addons/discs/identify_disc.h"
#include "launcher/addons/discs/ps2_files.h"
#include "tests/support/run_program.h"

namespace {

namespace fs = std::filesystem;

struct Place {
  uint64_t offset = 0;
  uint64_t size = 0;
  bool operator==(const Place&) const = default;
};

std::string Upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  }
  return text;
}

// Lines "File data lba:  0 , START , BLOCKS , SIZE , '/PATH'".
std::map<std::string, Place> PeerListing(const fs::path& file) {
  std::map<std::string, Place> files;
  for (const std::string& line : testkit::SplitLines(testkit::ReadWholeFile(file))) {
    const size_t quote = line.find('\'');
    if (quote == std::string::npos) continue;
    std::string fields = line.substr(line.find(':') + 1, quote - line.find(':') - 1);
    for (char& c : fields) {
      if (c == ',') c = ' ';
    }
    std::istringstream in(fields);
    uint64_t extent_number = 0, start = 0, blocks = 0, size = 0;
    in >> extent_number >> start >> blocks >> size;
    std::string path = line.substr(quote + 2, line.rfind('\'') - quote - 2);  // without the leading "/"
    files[Upper(path)] = Place{start * 2048, size};
  }
  return files;
}

class PeerImages : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* folder = std::getenv("GV_PS2_PEER");
    if (!folder || !fs::exists(fs::path(folder) / "plain.iso")) GTEST_SKIP() << "no peer images made";
    folder_ = folder;
  }
  fs::path folder_;
};

TEST_F(PeerImages, ListingsMatchXorrisos) {
  for (const char* name : {"plain", "lower", "many", "rrjoliet", "eight"}) {
    SCOPED_TRACE(name);
    const std::map<std::string, Place> peer = PeerListing(folder_ / (std::string(name) + ".lba"));
    ASSERT_FALSE(peer.empty());
    std::vector<iso::File> files;
    ASSERT_TRUE(addons::Ps2Files(folder_ / (std::string(name) + ".iso"), files));
    std::map<std::string, Place> ours;
    for (const iso::File& file : files) ours[file.path] = Place{file.offset, file.size};
    // Where an empty file points is the writer's own choice: not compared.
    for (auto& [path, place] : ours) {
      const auto theirs = peer.find(path);
      if (place.size == 0 && theirs != peer.end()) place.offset = theirs->second.offset;
    }
    EXPECT_EQ(ours, peer);
    iso::XboxImage image;
    std::vector<iso::File> listing;
    // Every tree holds the serial file in its root.
    EXPECT_EQ(addons::IdentifyDisc(folder_ / (std::string(name) + ".iso"), image, listing), 2);
  }
}

TEST_F(PeerImages, NineLevelsFailEvenWithTheSerialFile) {
  ASSERT_EQ(PeerListing(folder_ / "deep.lba").size(), 2u);
  std::vector<iso::File> files;
  EXPECT_FALSE(addons::Ps2Files(folder_ / "deep.iso", files));
  EXPECT_FALSE(addons::IsAddonsDisc(folder_ / "deep.iso"));
}

}  // namespace
