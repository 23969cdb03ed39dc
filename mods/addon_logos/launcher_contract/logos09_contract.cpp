// logos09.bin as the launcher's Addons write it (addons::Logos09Bytes), read
// back by the game host's reader: the file layout is a contract between the
// two programs.
#include <gtest/gtest.h>

#include <fstream>

#include "launcher/addons/disc_use/pro_logos.h"
#include "mods/addon_logos/logo_files.h"
#include "mods/xpr/xpr_picture.h"
#include "tests/support/run_program.h"

namespace {

TEST(LauncherLogos09, TheHostReadsWhatTheLauncherWrites) {
  std::vector<uint8_t> picture(mods::kPictureBytes);
  // Cut to a byte, the values run through all 256 before they repeat: byte 37 is 259 - 256 = 3.
  for (size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<uint8_t>(i * 7);
  const std::vector<uint8_t> xpr = mods::MakeXprPicture(picture);
  // The three-byte record in the middle is no picture. It shows that lengths are kept per record,
  // since a reader that took one size for all would misplace the third.
  const std::vector<addons::ProLogo> records = {
      {324, addons::kKrlTeamLogo, std::string(xpr.begin(), xpr.end())},
      {355, addons::kKrlTeamLogo, "abc"},
      {356, addons::kCreateTeamLogo, std::string(xpr.begin(), xpr.end())},
  };
  testkit::TempFolder t;
  const auto file = t.path() / "logos09.bin";
  {
    // The stream closes at the end of this scope, so the whole file is on disk before it is read.
    const std::string bytes = addons::Logos09Bytes(records);
    std::ofstream out(file, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  const std::vector<mods::Logos09Entry> index = mods::LoadLogos09IndexFrom(file);
  // Stops here on a wrong count, as the loop and the last check index by position.
  ASSERT_EQ(index.size(), records.size());
  for (size_t i = 0; i < records.size(); ++i) {
    EXPECT_EQ(index[i].id, records[i].id);
    EXPECT_EQ(index[i].kind, records[i].kind);
    const std::vector<uint8_t> bytes = mods::ReadLogos09Bytes(file, index[i]);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), records[i].picture) << i;
  }
  // Entry 2 lies behind the short record, so getting the source picture back also confirms where
  // its bytes were found.
  EXPECT_TRUE(mods::DecodeXprPicture(mods::ReadLogos09Bytes(file, index[2])) == picture);
}

}  // namespace
