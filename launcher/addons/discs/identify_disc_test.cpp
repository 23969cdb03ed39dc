// Identifying the Addons discs: Xbox 360 images by their title id, the
// PlayStation 2 disc by its serial file in the root.
#include "launcher/addons/discs/identify_disc.h"

#include <gtest/gtest.h>

#include "tests/support/iso9660_writer.h"
#include "tests/support/run_program.h"
#include "tests/support/title_xex.h"
#include "tests/support/xdvdfs_writer.h"

namespace {

namespace fs = std::filesystem;

// Returns the kind and, if asked, the PlayStation 2 listing; the opened image is closed on return,
// so a test can write the same path again.
int Identify(const fs::path& path, std::vector<iso::File>* listing = nullptr) {
  iso::XboxImage image;
  std::vector<iso::File> files;
  const int kind = addons::IdentifyDisc(path, image, files);
  if (listing) *listing = files;
  return kind;
}

TEST(IdentifyDisc, XboxDiscsByTitleId) {
  testkit::TempFolder temp;
  struct Case {
    std::optional<uint32_t> title;
    int kind;
  };
  for (const Case c : {Case{testkit::kTitleGameA13, 1}, Case{testkit::kTitleGameB09, 3},
                       Case{testkit::kTitleGameA, -1}, Case{testkit::kTitleOtherGame, -1},
                       Case{std::nullopt, -1}}) {
    SCOPED_TRACE(c.kind);
    testkit::XdvdfsWriter writer;
    if (c.title) writer.AddDefaultXex(c.title);
    writer.AddFile("media/data.bin", "data");
    const fs::path path = temp.path() / "xbox.iso";
    writer.Write(path);
    std::vector<iso::File> files;
    EXPECT_EQ(Identify(path, &files), c.kind);
    // Stays empty for each case, since only the PlayStation 2 walk fills this list.
    EXPECT_TRUE(files.empty());
    EXPECT_EQ(addons::IsAddonsDisc(path), c.kind != -1);
  }
  // The opened image stays with the caller.
  testkit::XdvdfsWriter writer;
  writer.AddDefaultXex(testkit::kTitleGameA13);
  const fs::path path = temp.path() / "vosk13.iso";
  writer.Write(path);
  iso::XboxImage image;
  std::vector<iso::File> files;
  ASSERT_EQ(addons::IdentifyDisc(path, image, files), 1);
  EXPECT_NE(image.Find("default.xex"), nullptr);
}

TEST(IdentifyDisc, ThePlayStation2DiscBySerialFileInTheRoot) {
  testkit::TempFolder temp;
  const fs::path path = temp.path() / "ps2.iso";
  testkit::IsoPlan root;
  // The walk upper-cases names and cuts them at the semicolon, so this one is listed as
  // SLUS_296.83 and matches the serial.
  root.root.children = {testkit::IsoFile("slus_296.83;1", "serial"),
                        testkit::IsoFolder("DATA", {testkit::IsoFile("UIS_TMLO.DAT;1", "logos")})};
  testkit::WriteWholeFile(path, testkit::IsoImage(root));
  std::vector<iso::File> files;
  EXPECT_EQ(Identify(path, &files), 2);
  // Folders get no entry of their own: the two are the serial file and DATA/UIS_TMLO.DAT.
  EXPECT_EQ(files.size(), 2u);
  EXPECT_TRUE(addons::IsAddonsDisc(path));

  testkit::IsoPlan down;
  // Here the listed path is DATA/SLUS_296.83. Identification compares whole paths, so the serial
  // counts only in the root.
  down.root.children = {testkit::IsoFolder("DATA", {testkit::IsoFile("SLUS_296.83;1", "serial")})};
  testkit::WriteWholeFile(path, testkit::IsoImage(down));
  EXPECT_EQ(Identify(path), -1);
  EXPECT_FALSE(addons::IsAddonsDisc(path));

  // Far shorter than 32768 bytes, so the read of the volume descriptor already fails; the missing
  // file below fails earlier still, when it is opened.
  testkit::WriteWholeFile(path, "neither kind of disc");
  EXPECT_EQ(Identify(path), -1);
  EXPECT_FALSE(addons::IsAddonsDisc(temp.path() / "missing.iso"));
}

}  // namespace
