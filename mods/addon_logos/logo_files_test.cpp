// The logo files as the launcher lays them out, through the readers, the
// logo pictures and the catalogue: the fixture files are written into the
// addons folder of this test program before anything reads them (the 2009
// index, the 2007 records and the catalogue are loaded once per process).
#include <gtest/gtest.h>

#include <filesystem>

#include "mods/addon_logos/logo_catalogue.h"
#include "mods/addon_logos/logo_colours.h"
#include "mods/addon_logos/logo_files.h"
#include "mods/addon_logos/logo_names.h"
#include "mods/addon_logos/logo_picture.h"
#include "mods/addon_logos/test_support/picture_check.h"
#include "mods/xpr/xpr_picture.h"
#include "runtime/log/text_convert.h"
#include "runtime/memory/guest_bytes.h"
#include "runtime/memory/guest_memory.h"
#include "services/fs/guest_paths.h"
#include "tests/support/addon_files_writer.h"
#include "tests/support/addon_folders.h"
#include "tests/support/guest_scratch.h"
#include "tests/support/log_capture.h"
#include "tests/support/standin_in_process.h"
#include "tests/support/xpr_writer.h"

namespace {

namespace fs = std::filesystem;
using logotest::Bytes;
using logotest::PixelAt;
using logotest::SetPixel;

// A 512 x 512 DXT5 file of one opaque 5-6-5 colour, as logos12.bin holds
// them (the entry is padded to its fixed size by the writer).
Bytes SolidDxt5(uint16_t colour) {
  testkit::XprShape s;
  s.format = 20;
  Bytes block = {255, 255, 0, 0, 0, 0, 0, 0, uint8_t(colour), uint8_t(colour >> 8), uint8_t(colour),
                 uint8_t(colour >> 8), 0, 0, 0, 0};
  Bytes units;
  for (int i = 0; i < 128 * 128; ++i) units.insert(units.end(), block.begin(), block.end());
  return testkit::WriteXpr(s, units);
}

// Grey pixels whose alpha is 72, 136 or 200 by column band.
Bytes AlphaBands() {
  Bytes p = logotest::SolidPicture(0x808080FF);
  for (uint32_t y = 0; y < 512; ++y)
    for (uint32_t x = 0; x < 512; ++x) SetPixel(p, x, y, 0x80808000u | (x < 100 ? 72 : x < 200 ? 136 : 200));
  return p;
}

// 2007 logo 204: index 3 left, 4 right, 6 in the bottom rows, 5 a column band.
Bytes Indices204() {
  Bytes indices(16384);
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) indices[y * 128 + x] = y >= 100 ? 6 : (x >= 30 && x < 40) ? 5 : x < 64 ? 3 : 4;
  return indices;
}
Bytes Palette() {
  Bytes palette(64, 0);
  const uint8_t entries[][4] = {{10, 20, 30, 255}, {40, 50, 60, 255}, {70, 80, 90, 200}, {1, 2, 3, 255}};
  for (int e = 0; e < 4; ++e) std::copy(entries[e], entries[e] + 4, palette.begin() + 4 * (3 + e));
  return palette;
}

fs::path g_addons;

class AddonFiles : public ::testing::Environment {
 public:
  void SetUp() override {
    const fs::path root = folder_.path();
    testkit::StartAddonFolders(root);
    g_addons = AddonFilePath("x").parent_path();
    ASSERT_EQ(g_addons, root / "user" / "addons");
    ASSERT_TRUE(testkit::WriteAddonFile((g_addons / "logos12.bin").string(),
                                        testkit::WriteLogos12({{5, SolidDxt5(0xF800)},
                                                               {198, SolidDxt5(0x001F)},
                                                               {199, SolidDxt5(0x8410)}})));
    ASSERT_TRUE(testkit::WriteAddonFile((g_addons / "logos07.bin").string(),
                                        testkit::WriteLogos07({{204, Indices204(), Palette()},
                                                               {205, Bytes(16384, 3), Palette()}})));
    Bytes mask = logotest::SolidPicture(0x64320FFF);
    Bytes clear_pixel = mask;
    SetPixel(clear_pixel, 5, 5, 0);
    const Bytes bands = mods::MakeXprPicture(AlphaBands());
    ASSERT_TRUE(testkit::WriteAddonFile(
        (g_addons / "logos09.bin").string(),
        testkit::WriteLogos09({{324, 0, bands}, {330, 0, bands}, {356, 1, mods::MakeXprPicture(mask)},
                               {357, 1, mods::MakeXprPicture(clear_pixel)}, {395, 0, bands}, {400, 0, bands},
                               {100, 0, bands}})));
  }

 private:
  testkit::TempFolder folder_;
};
const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new AddonFiles);

mods::CustomLogoChoice Choice(uint32_t logo, uint32_t c1, uint32_t c2) { return {logo, c1, c2, 0, 0, 0}; }

TEST(Logos12, LogoNumbersReadTheEntryBelowThem) {
  const Bytes picture = mods::MakeLogoPicture(Choice(200, 2, 10));
  ASSERT_EQ(picture.size(), mods::kPictureBytes);
  // Entry 199 is grey: recolouring leaves it, and it isn't entry 198's blue.
  EXPECT_EQ(PixelAt(picture, 10, 10), 0x838183FFu);
  EXPECT_TRUE(picture == mods::DecodeXprPicture(mods::ReadLogos12Entry(199)));
  EXPECT_EQ(mods::ReadLogos12Entry(199).size(), mods::kLogos12EntryBytes);
  // Entry 5, pure red, takes colour 1 (Red 0xC8102E) everywhere.
  std::string why;
  EXPECT_TRUE(logotest::SamePicture(mods::MakeLogoPicture(Choice(6, 2, 10)), logotest::SolidPicture(0xC8102EFF), 512,
                                    "logos12_red", why))
      << why;
  EXPECT_TRUE(mods::MakeLogoPicture(Choice(7, 2, 10)).empty());  // no entry 6
  EXPECT_TRUE(mods::MakeLogoPicture(Choice(0, 2, 10)).empty());
}

TEST(Logos12, MissingWrongAndShortFilesGiveNothing) {
  testkit::TempFolder t;
  EXPECT_TRUE(mods::ReadLogos12EntryFrom(t.path() / "none.bin", 0).empty());
  Bytes file = testkit::WriteLogos12({{0, Bytes(16, 1)}, {1, Bytes(16, 2)}});
  Bytes wrong = file;
  wrong[3] = '3';
  ASSERT_TRUE(testkit::WriteAddonFile((t.path() / "wrong.bin").string(), wrong));
  EXPECT_TRUE(mods::ReadLogos12EntryFrom(t.path() / "wrong.bin", 0).empty());
  file.resize(file.size() - 1);  // the last entry cut short
  ASSERT_TRUE(testkit::WriteAddonFile((t.path() / "short.bin").string(), file));
  EXPECT_EQ(mods::ReadLogos12EntryFrom(t.path() / "short.bin", 0).size(), mods::kLogos12EntryBytes);
  EXPECT_TRUE(mods::ReadLogos12EntryFrom(t.path() / "short.bin", 1).empty());
  // A count larger than the entries written.
  ASSERT_TRUE(testkit::WriteAddonFile((t.path() / "count.bin").string(),
                                      testkit::WriteLogos12({{0, Bytes(16, 1)}}, 5)));
  EXPECT_TRUE(mods::ReadLogos12EntryFrom(t.path() / "count.bin", 3).empty());
}

TEST(Logos07, PaletteEntriesTakeTheSchoolColours) {
  mods::SetLogoColourList({});
  // Logo 201 is not in the file (it holds 204 .. 323).
  EXPECT_TRUE(mods::MakeLogoPicture(Choice(201, 1, 2)).empty());
  // Colour 0 as colour 1 is the default 0x96141E; 27 is past the table: grey.
  const Bytes picture = mods::MakeLogoPicture(Choice(204, 0, 27));
  ASSERT_EQ(picture.size(), mods::kPictureBytes);
  EXPECT_EQ(PixelAt(picture, 40, 40), 0x96141EFFu);     // index 3
  EXPECT_EQ(PixelAt(picture, 400, 40), 0x808080FFu);    // index 4
  EXPECT_EQ(PixelAt(picture, 140, 40), 0x46505AC8u);    // index 5 as the palette has it
  EXPECT_EQ(PixelAt(picture, 300, 450), 0xFFFFFFFFu);   // index 6 white
  // Made once, kept: a second call gives the same picture.
  EXPECT_TRUE(mods::MakeLogoPicture(Choice(204, 0, 27)) == picture);
  EXPECT_EQ(PixelAt(mods::MakeLogoPicture(Choice(205, 2, 0)), 256, 256), 0xC8102EFFu);
}

TEST(Logos07, ShortAndWrongFiles) {
  testkit::TempFolder t;
  Bytes file = testkit::WriteLogos07({{204, Bytes(16384, 1), Palette()}, {206, Bytes(16384, 2), Palette()},
                                      {207, Bytes(16384, 3), Palette()}});
  file.resize(file.size() - 10);
  ASSERT_TRUE(testkit::WriteAddonFile((t.path() / "short.bin").string(), file));
  testkit::LogCapture log;
  const std::vector<mods::Logos07Record> records = mods::LoadLogos07RecordsFrom(t.path() / "short.bin");
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[1].id, 206u);
  EXPECT_EQ(records[1].bytes[0], 2);
  EXPECT_EQ(records[1].bytes[16384 + 12], 10);  // the palette follows the indices
  EXPECT_EQ(mods::LoadLogos07RecordsFrom(t.path() / "none.bin").size(), 0u);
  EXPECT_EQ(log.Count("game mods: 2 logos of VOSK 07"), 1u);
  EXPECT_EQ(log.Count("game mods: 0 logos of VOSK 07"), 1u);
}

TEST(Logos09, KindsAlphaAndMask) {
  // Kind 0: the alpha ramp, grey left as it is.
  const Bytes bands = mods::MakeLogoPicture(Choice(324, 2, 10));
  ASSERT_EQ(bands.size(), mods::kPictureBytes);
  EXPECT_EQ(PixelAt(bands, 50, 7), 0x80808000u);
  EXPECT_EQ(PixelAt(bands, 150, 7), 0x8080807Fu);
  EXPECT_EQ(PixelAt(bands, 300, 7), 0x808080FFu);
  EXPECT_FALSE(mods::MakeLogoPicture(Choice(400, 2, 10)).empty());  // readable without a catalogue entry
  // Kind 1: three channels when opaque, four with one clear pixel.
  Bytes opaque = logotest::SolidPicture(0x64320FFF);
  mods::MixColourMask(opaque, 0xC8102E, 0xFFD200);
  std::string why;
  EXPECT_TRUE(logotest::SamePicture(mods::MakeLogoPicture(Choice(356, 2, 10)), opaque, 512, "mask_opaque", why)) << why;
  Bytes clear = logotest::SolidPicture(0x64320FFF);
  SetPixel(clear, 5, 5, 0);
  mods::MixColourMask(clear, 0xC8102E, 0xFFD200);
  EXPECT_NE(PixelAt(clear, 9, 9), PixelAt(opaque, 9, 9));
  EXPECT_TRUE(logotest::SamePicture(mods::MakeLogoPicture(Choice(357, 2, 10)), clear, 512, "mask_clear", why)) << why;
  EXPECT_TRUE(mods::MakeLogoPicture(Choice(450, 2, 10)).empty());
}

TEST(Logos09, IndexLimitsAndDamagedFiles) {
  testkit::TempFolder t;
  std::vector<testkit::Logos09Record> many;
  for (uint32_t i = 0; i < 600; ++i) many.push_back({324 + i, 0, Bytes(3, uint8_t(i))});
  ASSERT_TRUE(testkit::WriteAddonFile((t.path() / "many.bin").string(), testkit::WriteLogos09(many)));
  testkit::LogCapture log;
  const auto index = mods::LoadLogos09IndexFrom(t.path() / "many.bin");
  ASSERT_EQ(index.size(), 512u);
  EXPECT_EQ(index[511].id, 324u + 511);
  EXPECT_EQ(index[1].offset, 8u + 15 + 12);
  EXPECT_EQ(mods::ReadLogos09Bytes(t.path() / "many.bin", index[7]), Bytes(3, 7));
  EXPECT_EQ(log.Count("game mods: 512 logos of Dravik KRL 09"), 1u);

  // The last record cut short, and a size running past the end.
  Bytes file = testkit::WriteLogos09({{324, 0, Bytes(10, 1)}, {325, 0, Bytes(10, 2)}, {326, 0, Bytes(10, 3)}});
  file.resize(file.size() - 1);
  ASSERT_TRUE(testkit::WriteAddonFile((t.path() / "short.bin").string(), file));
  EXPECT_EQ(mods::LoadLogos09IndexFrom(t.path() / "short.bin").size(), 2u);
  file = testkit::WriteLogos09({{324, 0, Bytes(10, 1)}, {325, 0, Bytes(10, 2)}});
  file[8 + 22 + 8] = 0xFF, file[8 + 22 + 9] = 0xFF, file[8 + 22 + 10] = 0xFF, file[8 + 22 + 11] = 0xFF;
  ASSERT_TRUE(testkit::WriteAddonFile((t.path() / "huge.bin").string(), file));
  EXPECT_EQ(mods::LoadLogos09IndexFrom(t.path() / "huge.bin").size(), 1u);
  // An entry outside the file reads no bytes.
  EXPECT_TRUE(mods::ReadLogos09Bytes(t.path() / "huge.bin", {325, 0, 0xFFFFFFFF, 30}).empty());

  // Missing and wrong files: nothing, and no line.
  const size_t lines = log.Messages().size();
  file[0] = 'X';
  ASSERT_TRUE(testkit::WriteAddonFile((t.path() / "wrong.bin").string(), file));
  EXPECT_TRUE(mods::LoadLogos09IndexFrom(t.path() / "wrong.bin").empty());
  EXPECT_TRUE(mods::LoadLogos09IndexFrom(t.path() / "none.bin").empty());
  EXPECT_EQ(log.Messages().size(), lines);
}

// The game's query routine for the catalogue: team names by logo index.
struct SeenQuery {
  uint64_t r1 = 0, r6 = 0, r7 = 0;
  bool buffer_clear = false;
} g_query_5;
void TeamNameBody(PPCContext& ctx, uint8_t* base) {
  const uint32_t i = static_cast<uint32_t>(ctx.r8);
  char* out = reinterpret_cast<char*>(base + static_cast<uint32_t>(ctx.r7));
  if (i == 6) g_query_5.buffer_clear = out[0] == 0;  // after "Wolves" of 5
  if (i == 5) g_query_5 = {ctx.r1, ctx.r6, ctx.r7, false};
  const char* name = i == 0 ? "Aardvarks" : i == 5 ? "Wolves" : i == 119 ? "Never Listed" : i == 199 ? "Last" : nullptr;
  if (name) strcpy(out, name);
  ctx.r3 = 0;
}

TEST(LogoCatalogue, TeamNamesThen2007Then2009) {
  const testkit::StandinInProcess* standin = testkit::BindStandinInProcess();
  ASSERT_NE(standin, nullptr);
  standin->set_body(61, &TeamNameBody);
  PPCContext ctx = testkit::MakeGuestContext();
  ctx.r1 += 4;
  testkit::LogCapture log;
  mods::BuildLogoCatalogue(ctx);
  standin->set_body(61, nullptr);
  standin->use_tdb_engine(1);

  const uint32_t s = static_cast<uint32_t>(ctx.r1) & ~15u;
  EXPECT_EQ(g_query_5.r1, s - 640);
  EXPECT_EQ(g_query_5.r7, s - 128);
  EXPECT_EQ(testkit::ReadGuestCString(static_cast<uint32_t>(g_query_5.r6)),
            "select 'ANDT' into \x88 from 'MAET' where 'LGLT' = \x82\n");
  EXPECT_TRUE(g_query_5.buffer_clear);

  const std::vector<uint64_t>& c = mods::LogoCatalogue();
  std::vector<std::pair<uint32_t, std::string>> entries;
  for (uint64_t e : c) entries.emplace_back(static_cast<uint32_t>(e), testkit::ReadGuestCString(static_cast<uint32_t>(e >> 32)));
  ASSERT_EQ(entries.size(), 1u + 3 + 118 + 5);
  EXPECT_EQ(entries[0], std::make_pair(0u, std::string("None")));
  EXPECT_EQ(entries[1], std::make_pair(1u, std::string("Aardvarks")));
  EXPECT_EQ(entries[2], std::make_pair(6u, std::string("Wolves")));
  EXPECT_EQ(entries[3], std::make_pair(200u, std::string("Last")));
  EXPECT_EQ(entries[4], std::make_pair(204u, std::string("A&M")));
  EXPECT_EQ(entries[4 + 52], std::make_pair(256u, std::string("Letter A")));
  EXPECT_EQ(entries[121], std::make_pair(323u, std::string("Leather Helmet")));
  for (const auto& e : entries) EXPECT_TRUE(e.first != 120 && e.first != 297 && e.first != 322) << e.first;
  const std::vector<std::pair<uint32_t, std::string>> added = {
      {324, "KRL Club 1"}, {330, "KRL Club 7"}, {356, "Atoms"}, {357, "Atomic Ball"}, {395, "Royal Crown"}};
  using Entries = std::vector<std::pair<uint32_t, std::string>>;
  EXPECT_EQ(Entries(entries.begin() + 122, entries.end()), added);
  EXPECT_EQ(log.Count("game mods: 126 logos"), 1u);

  // Built once: a second call asks nothing and changes nothing.
  const size_t size = c.size();
  g_query_5 = {};
  standin->set_body(61, &TeamNameBody);
  mods::BuildLogoCatalogue(ctx);
  standin->set_body(61, nullptr);
  standin->use_tdb_engine(1);
  EXPECT_EQ(c.size(), size);
  EXPECT_EQ(g_query_5.r1, 0u);
}

}  // namespace
