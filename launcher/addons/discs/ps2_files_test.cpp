// The PlayStation 2 listing over images of the tests' own ISO 9660 writer:
// names, blocks, the walk's limits and damaged file systems.
#include "launcher/addons/discs/ps2_files.h"

#include <gtest/gtest.h>

#include "launcher/addons/archive/test_support/failure_text.h"
#include "launcher/addons/discs/disc_files.h"
#include "tests/support/iso9660_writer.h"
#include "tests/support/run_program.h"

namespace {

namespace fs = std::filesystem;
using testkit::IsoFile;
using testkit::IsoFolder;
using testkit::IsoNode;
using testkit::IsoPlan;

// This fixture has the name of addons::Ps2Listing, so the tests write that type out in full.
class Ps2Listing : public ::testing::Test {
 protected:
  // Writes the image to the temporary folder and lists it from there. The listing appends to
  // `files`, so a test that lists twice into one vector clears it in between; image_ keeps the
  // bytes for checks of offsets and sizes.
  bool List(const IsoPlan& plan, std::vector<iso::File>& files, addons::Ps2Listing* listing = nullptr) {
    image_ = testkit::IsoImage(plan);
    testkit::WriteWholeFile(file(), image_);
    return addons::Ps2Files(file(), files, listing);
  }
  fs::path file() const { return temp_.path() / "disc.iso"; }
  std::string image_;
  testkit::TempFolder temp_;
};

// A folder's files come at the place of its record: the walk goes down into DATA and SUB before it
// returns to SYSTEM.CNF in the root.
TEST_F(Ps2Listing, NamesPathsAndPlaces) {
  IsoPlan plan;
  plan.root.children = {IsoFile("slus_296.83;1", "serial"),
                        IsoFolder("DATA", {IsoFile("UIS_TMLO.DAT;1", std::string(5000, 't')),
                                           IsoFolder("sub", {IsoFile("x.bin", "x")})}),
                        IsoFile("SYSTEM.CNF;1", "BOOT2")};
  std::vector<iso::File> files;
  addons::Ps2Listing listing;
  ASSERT_TRUE(List(plan, files, &listing));
  EXPECT_FALSE(listing.left_out);
  ASSERT_EQ(files.size(), 4u);
  EXPECT_EQ(files[0].path, "SLUS_296.83");
  EXPECT_EQ(files[1].path, "DATA/UIS_TMLO.DAT");
  EXPECT_EQ(files[2].path, "DATA/SUB/X.BIN");
  EXPECT_EQ(files[3].path, "SYSTEM.CNF");
  // An extent starts on a 2048-byte block. The end is an ASSERT because the substr calls below
  // throw when an offset lies past the image.
  for (const iso::File& f : files) {
    EXPECT_EQ(f.offset % 2048, 0u);
    ASSERT_LE(f.offset + f.size, image_.size());
  }
  EXPECT_EQ(image_.substr(size_t(files[1].offset), size_t(files[1].size)), std::string(5000, 't'));
  EXPECT_EQ(image_.substr(size_t(files[3].offset), size_t(files[3].size)), "BOOT2");

  // Both lookups ignore letter case, while the failure text repeats the path as it was asked for.
  EXPECT_EQ(addons::FindDiscFile(files, "data/uis_tmlo.dat").offset, files[1].offset);
  const addons::DiscIndex index(files);
  EXPECT_EQ(index.Find("Data/Uis_Tmlo.Dat").offset, files[1].offset);
  EXPECT_EQ(testkit::FailureText([&] { addons::FindDiscFile(files, "data/Missing.dat"); }),
            "a file is missing on the disc: data/Missing.dat");
  EXPECT_EQ(testkit::FailureText([&] { index.Find("data/Missing.dat"); }),
            "a file is missing on the disc: data/Missing.dat");
}

TEST_F(Ps2Listing, RecordsAcrossBlocksAndAFolderEndingOnARecord) {
  // 120 records of 48 bytes: a block holds 42, so the rest of each block is
  // zero and the walk moves on to the next block.
  IsoPlan plan;
  std::vector<IsoNode> many;
  for (int i = 0; i < 120; ++i) many.push_back(IsoFile("FILE_NUMBER_" + std::to_string(1000 + i) + ".B", "f"));
  plan.root.children = {IsoFolder("MANY", many)};
  std::vector<iso::File> files;
  ASSERT_TRUE(List(plan, files));
  EXPECT_EQ(files.size(), 120u);
  EXPECT_EQ(files.back().path, "MANY/FILE_NUMBER_1119.B");

  // The recorded length ends exactly after the last record of the root.
  IsoPlan exact;
  exact.root.children = {IsoFile("A", "a")};
  // A record is 33 bytes and its name: 34 for each of ".", ".." and "A", so the folder is 102
  // bytes long and no zero byte follows within it to end the walk.
  exact.root_size = 34 + 34 + 34;
  files.clear();
  ASSERT_TRUE(List(exact, files));
  EXPECT_EQ(files.size(), 1u);
}

TEST_F(Ps2Listing, EightLevelsAreWalkedNineFail) {
  auto nested = [](int levels) {
    IsoNode node = IsoFile("DEEP.BIN", "d");
    // Each turn wraps the node in one more folder, so the last one made, L7, is the outermost and
    // starts the path.
    for (int i = 0; i < levels; ++i) node = IsoFolder("L" + std::to_string(i), {node});
    IsoPlan plan;
    plan.root.children = {IsoFile("SLUS_296.83", "s"), node};
    return plan;
  };
  std::vector<iso::File> files;
  EXPECT_TRUE(List(nested(8), files));
  EXPECT_EQ(files.back().path, "L7/L6/L5/L4/L3/L2/L1/L0/DEEP.BIN");
  files.clear();
  EXPECT_FALSE(List(nested(9), files));
}

TEST_F(Ps2Listing, AFilePastTheEndIsLeftOut) {
  IsoPlan plan;
  plan.root.children = {IsoFile("GOOD", "g"), IsoFile("PAST", "p"), IsoFile("LAST", "l")};
  // The record claims 1 MiB for a file of one byte, far past the end of this small image. The walk
  // skips it and goes on to LAST; the listing still succeeds, and left_out tells of the gap.
  plan.root.children[1].size = 1 << 20;
  std::vector<iso::File> files;
  addons::Ps2Listing listing;
  ASSERT_TRUE(List(plan, files, &listing));
  EXPECT_TRUE(listing.left_out);
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0].path, "GOOD");
  EXPECT_EQ(files[1].path, "LAST");
}

TEST_F(Ps2Listing, DamagedFileSystemsFail) {
  struct Case {
    const char* what;
    std::function<void(IsoPlan&)> damage;
  };
  // Two of the sizes sit just over an edge: 0x1000001 is one byte above 16 MiB, and 34 + 34 + 20
  // ends 20 bytes into the 44-byte record of SLUS_296.83. Names with a zero byte are built with an
  // explicit length, since a plain literal would end at the zero.
  const Case cases[] = {
      {"root past the end", [](IsoPlan& p) { p.root_extent = 100000; }},
      {"root longer than 16 MiB", [](IsoPlan& p) { p.root_size = 0x1000001; }},
      {"record cut at the end of the folder", [](IsoPlan& p) { p.root_size = 34 + 34 + 20; }},
      {"image cut inside the descriptor", [](IsoPlan& p) { p.cut_to = 0x8000 + 100; }},
      {"folder pointing at itself",
       [](IsoPlan& p) {
         p.root.children.clear();
         // Sixty folders that lead back to the root's block: following one would meet the same
         // records again, level after level.
         for (int i = 0; i < 60; ++i) {
           IsoNode loop = IsoFolder("LOOP" + std::to_string(i), {});
           loop.extent = 18;  // the root's own block
           loop.size = 2048;
           p.root.children.push_back(loop);
         }
       }},
      {"name running into the next record",
       [](IsoPlan& p) {
         // The recorded length is 40 for a name of 11 bytes: 33 + 40 = 73 runs past the 44-byte
         // record, into the one added next.
         p.root.children[0].name_length = 40;
         p.root.children.push_back(IsoFile("NEXT_RECORD_WITH_A_LONG_NAME.BIN", "n"));
       }},
      {"name with a slash", [](IsoPlan& p) { p.root.children[0].name = "A/B"; }},
      {"name with a zero byte", [](IsoPlan& p) { p.root.children[0].name = std::string("A\0B", 3); }},
      // Names are checked to their last byte, also past the version suffix.
      {"slash after byte 16", [](IsoPlan& p) { p.root.children[0].name = "ABCDEFGHIJKLMNOPQRS/T"; }},
      {"zero byte after the version",
       [](IsoPlan& p) { p.root.children[0].name = std::string("A.BIN;1\0", 8); }},
      {"folder name with a slash after byte 16",
       [](IsoPlan& p) { p.root.children.push_back(IsoFolder("FOLDER_WITH_A_LONG/NAME", {})); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    IsoPlan plan;
    plan.root.children = {IsoFile("SLUS_296.83", "s")};
    c.damage(plan);
    std::vector<iso::File> files;
    EXPECT_FALSE(List(plan, files));
  }
  std::vector<iso::File> files;
  // Ten bytes can't reach the descriptor at 0x8000. A missing image ends the same way: false, with
  // no exception for the caller.
  testkit::WriteWholeFile(file(), "not a disc");
  EXPECT_FALSE(addons::Ps2Files(file(), files));
  EXPECT_FALSE(addons::Ps2Files(temp_.path() / "missing.iso", files));
}

TEST_F(Ps2Listing, LongNamesAndAReusedList) {
  // Names longer than 16 bytes, a ";" past byte 16, and a list reused for
  // a second image give what the record form gives.
  const std::string long_name(200, 'q');
  IsoPlan plan;
  // The first ";" ends a name, in folders as in files, so "x;1;2" gives "X". The 200-byte name
  // with ";1" makes a record of 236 bytes, which still fits the one-byte record length.
  plan.root.children = {
      IsoFile("abcdefghijklmnopqrstuvwxyz_0123456789.dat;1", "a"),
      IsoFolder("a_folder_with_a_long_name_2;1",
                {IsoFile(long_name + ";1", "b"), IsoFolder(long_name, {IsoFile("x;1;2", "c")})}),
  };
  std::vector<iso::File> files;
  ASSERT_TRUE(List(plan, files));
  const std::string upper(200, 'Q');
  const std::vector<std::string> want = {"ABCDEFGHIJKLMNOPQRSTUVWXYZ_0123456789.DAT",
                                         "A_FOLDER_WITH_A_LONG_NAME_2/" + upper,
                                         "A_FOLDER_WITH_A_LONG_NAME_2/" + upper + "/X"};
  ASSERT_EQ(files.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(files[i].path, want[i]);

  addons::Ps2FileList list;
  IsoPlan other;
  other.root.children = {IsoFile("ONE_FILE_ONLY.BIN", "o")};
  testkit::WriteWholeFile(temp_.path() / "other.iso", testkit::IsoImage(other));
  ASSERT_TRUE(addons::Ps2Files(temp_.path() / "other.iso", list));
  ASSERT_EQ(list.entries.size(), 1u);
  ASSERT_TRUE(addons::Ps2Files(file(), list));
  ASSERT_EQ(list.entries.size(), files.size());
  for (size_t i = 0; i < files.size(); ++i) {
    EXPECT_EQ(list.Path(list.entries[i]), files[i].path);
    EXPECT_EQ(list.entries[i].offset, files[i].offset);
    EXPECT_EQ(list.entries[i].size, files[i].size);
  }
  // The list is emptied even when the image can't be opened, so no entry of the earlier listing
  // stays behind.
  EXPECT_FALSE(addons::Ps2Files(temp_.path() / "missing.iso", list));
  EXPECT_TRUE(list.entries.empty());
}

TEST_F(Ps2Listing, OneWalkReadsAt64MebibytesOfFolderData) {
  // Folder records at distinct blocks whose 16 MiB extents overlap: each
  // extent is walked once, but together they would read far more than the
  // image holds.
  for (int folders : {3, 4}) {
    SCOPED_TRACE(folders);
    IsoPlan plan;
    // Room for the overlapping extents: the last starts at block 103 and runs 8192 blocks to 8295,
    // while this file alone fills 8320. Its zero bytes hold no records, so the big folders add
    // folder data but no files.
    plan.root.children = {IsoFile("PAD", std::string(0x1000000 + 128 * 2048, 0))};
    for (int i = 0; i < folders; ++i) {
      IsoNode big = IsoFolder("BIG" + std::to_string(i), {});
      big.extent = 100 + uint32_t(i);
      big.size = 0x1000000;
      plan.root.children.push_back(big);
    }
    std::vector<iso::File> files;
    // Three folders make 48 MiB. Four make exactly 64 MiB, which alone is within the limit; the
    // root's own folder data takes the sum over it.
    EXPECT_EQ(List(plan, files), folders == 3);
  }
}

TEST_F(Ps2Listing, MoreThan100000FilesFail) {
  for (int count : {100000, 100001}) {
    SCOPED_TRACE(count);
    IsoPlan plan;
    std::vector<IsoNode> folder;
    folder.reserve(size_t(count));
    // Empty files count too. At no more than 40 bytes a record the folder stays near 4 MB, below
    // the 16 MiB limit, so the count of files decides.
    for (int i = 0; i < count; ++i) folder.push_back(IsoFile("F" + std::to_string(i), ""));
    plan.root.children = {IsoFolder("ALL", std::move(folder))};
    std::vector<iso::File> files;
    EXPECT_EQ(List(plan, files), count == 100000);
  }
}

TEST(IsoRange, SixteenMebibytesAtTheMost) {
  testkit::TempFolder temp;
  const fs::path file = temp.path() / "big.bin";
  testkit::WriteWholeFile(file, std::string(0x1000000 + 10, 'b'));
  std::ifstream stream(file, std::ios::binary);
  const addons::IsoReader reader{&stream, 0x1000000 + 10};
  std::string out;
  EXPECT_TRUE(addons::ReadIsoRange(reader, 0, 0x1000000, out));
  EXPECT_EQ(out.size(), 0x1000000u);
  // The image holds ten more bytes, so it is the 16 MiB limit that refuses this one.
  EXPECT_FALSE(addons::ReadIsoRange(reader, 0, 0x1000001, out));
  // An empty range may start at the very end of the image but not one byte past it.
  EXPECT_TRUE(addons::ReadIsoRange(reader, 0x1000000 + 10, 0, out));
  EXPECT_FALSE(addons::ReadIsoRange(reader, 0x1000000 + 11, 0, out));
  EXPECT_FALSE(addons::ReadIsoRange(reader, 5, 0x1000000 + 6, out));
  EXPECT_TRUE(addons::ReadIsoRange(reader, 8, 2, out));
  EXPECT_EQ(out, "bb");
}

}  // namespace
