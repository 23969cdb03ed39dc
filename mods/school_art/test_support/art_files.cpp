/*
 * Builds the addon files in a temporary folder that lives as long as the test environment. The
 * environment registers itself during static initialisation, so its SetUp runs ahead of the first
 * test. There the addon folders start first, because the file paths are derived from them, and
 * then the three files are written. The plain field helpers are also open to tests, which can
 * build other files with them and predict any texel byte.
 */
#include "mods/school_art/test_support/art_files.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "runtime/log/text_convert.h"
#include "runtime/memory/guest_bytes.h"
#include "services/fs/guest_paths.h"
#include "tests/support/addon_files_writer.h"
#include "tests/support/addon_folders.h"
#include "tests/support/run_program.h"
#include "tests/support/xpr_writer.h"

namespace arttest {

namespace fs = std::filesystem;

mods::FetchConstant PlainFieldFetch() {
  // A DXT1 512 x 512 tiled texture; base address word: layout bits 0x086,
  // mip word: the base size in the address bits, layout bits 0x200.
  return {{0x0400A152, 0x00000086, 0x003FE1FF, 0x00000D10, 0x00000000, kPlainBaseBytes | 0x200}};
}

// The factor 7 is odd, so 256 neighbouring offsets give 256 different bytes: offset 36 gives 255,
// and 37 gives 262, cut to 6.
uint8_t PlainFieldByte(uint32_t texel_offset) { return static_cast<uint8_t>(texel_offset * 7 + 3); }

std::vector<uint8_t> PlainFieldFile(const mods::FetchConstant& fetch, uint32_t texel_bytes) {
  // The texels start at byte 96, after 12 bytes of magic and two big-endian lengths and the
  // 84-byte header; whatever isn't written below stays zero.
  std::vector<uint8_t> file(12 + kPlainHeaderLength + texel_bytes, 0);
  std::copy_n("XPR2", 4, file.begin());
  StoreBE32(file.data() + 4, kPlainHeaderLength);
  StoreBE32(file.data() + 8, texel_bytes);
  for (int i = 0; i < 6; ++i) StoreBE32(file.data() + mods::kXprFetchOffset + 4 * i, fetch.word[i]);
  for (uint32_t i = 0; i < texel_bytes; ++i) file[12 + kPlainHeaderLength + i] = PlainFieldByte(i);
  return file;
}

namespace {

class ArtFiles : public ::testing::Environment {
 public:
  void SetUp() override {
    const fs::path root = folder_.path();
    testkit::StartAddonFolders(root);
    // The name "x" only serves to get the folder; no such file is made.
    const fs::path addons = AddonFilePath("x").parent_path();
    const std::string stadiums = testkit::WriteStadiumsText(
        {{kAddonStadium, "Addon Park", {{'i', "DIUS", std::to_string(kAddonPicture)}}},
         {kSecondAddonStadium, "Second Park", {{'i', "DIUS", std::to_string(kSecondAddonPicture)}}}});
    ASSERT_TRUE(testkit::WriteAddonFile((addons / "stadiums.txt").string(),
                                        std::vector<uint8_t>(stadiums.begin(), stadiums.end())));
    testkit::XprShape shape;
    shape.width = shape.height = 256;
    std::vector<uint8_t> texels;
    for (int i = 0; i < 256 * 256; ++i) texels.insert(texels.end(), {200, 40, 90, 255});
    ASSERT_TRUE(testkit::WriteAddonFile((addons / "logos12.bin").string(),
                                        testkit::WriteLogos12({{kLogoInFile - 1, testkit::WriteXpr(shape, texels)}})));
    ASSERT_TRUE(testkit::WriteAddonFile((addons / "plainfield.xpr").string(),
                                        PlainFieldFile(PlainFieldFetch(), kPlainBaseBytes + kPlainMipBytes)));
  }

 private:
  testkit::TempFolder folder_;
};
// googletest takes ownership of the environment and deletes it, so nothing here may free it.
const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new ArtFiles);

}  // namespace

}  // namespace arttest
