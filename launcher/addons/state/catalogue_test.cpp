// The fixed tables: texts, kinds and files of the additions, and the three
// stadium tables matched by code.
#include "launcher/addons/state/catalogue.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// The expected rows are written out again here, so a reordered or edited disc table fails even
// though it still compiles.
TEST(Catalogue, SourceDiscsInKindOrder) {
  struct Row {
    const char* title;
    const char* platform;
    uint32_t title_id;
  };
  const Row rows[] = {{"VOSK Zevezira 12", "Xbox 360", 0x5A55094E},
                      {"VOSK Zevezira 13", "Xbox 360", 0x5A55098A},
                      {"VOSK Zevezira 07", "PlayStation 2", 0},
                      {"Dravik KRL 09", "Xbox 360", 0x5A550864}};
  // The kind is used directly as the index, the same way a kind leads to its disc row.
  for (int kind = 0; kind < addons::kDiscKindCount; ++kind) {
    SCOPED_TRACE(kind);
    EXPECT_STREQ(addons::SourceDiscs[kind].title, rows[kind].title);
    EXPECT_STREQ(addons::SourceDiscs[kind].platform, rows[kind].platform);
    EXPECT_EQ(addons::SourceDiscs[kind].title_id, rows[kind].title_id);
  }
  // The loop proves only the order of the rows; these two pin the enum values that index them.
  EXPECT_EQ(addons::kVosk13Disc, 1);
  EXPECT_EQ(addons::kDravik09Disc, 3);
}

// Pins the position of each addition, because that position is the row by which it is switched.
TEST(Catalogue, SixAdditionsOneDistinctFileEach) {
  struct Row {
    const char* title;
    int kind;
    const char* file;
  };
  const Row rows[] = {{"VOSK 12 school logos", 0, "logos12.bin"},
                      {"Logo previews", 0, "previews.txt"},
                      {"VOSK 13 stadiums", 1, "stadiums.txt"},
                      {"Plain high school field", 1, "plainfield.xpr"},
                      {"VOSK 07 logos", 2, "logos07.bin"},
                      {"Dravik 09 logos", 3, "logos09.bin"}};
  // Stops the test here on a wrong size, since the loop below indexes six rows.
  ASSERT_EQ(addons::Additions.size(), 6u);
  std::set<std::string> files;
  int per_kind[addons::kDiscKindCount] = {};
  for (size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    const addons::Addition& addition = addons::Additions[i];
    EXPECT_STREQ(addition.title, rows[i].title);
    EXPECT_EQ(addition.kind, rows[i].kind);
    // Must hold before files[0] is read; an empty list would make that read invalid.
    ASSERT_EQ(addition.files.size(), 1u);
    EXPECT_STREQ(addition.files[0], rows[i].file);
    files.insert(addition.files[0]);
    // The kind was compared with the expected row just above, but that check doesn't stop the
    // test.
    ++per_kind[addition.kind];
  }
  // A set drops duplicates, so six entries mean that no two additions share a file.
  EXPECT_EQ(files.size(), 6u);
  // The archive overlays belong to no addition, so neither name may turn up among the files.
  EXPECT_FALSE(files.count("qkl_fe2ig.add"));
  EXPECT_FALSE(files.count("qkl_interface.add"));
  // The counts add up to the six additions: 2 + 2 + 1 + 1.
  EXPECT_EQ(per_kind[0], 2);
  EXPECT_EQ(per_kind[1], 2);
  EXPECT_EQ(per_kind[2], 1);
  EXPECT_EQ(per_kind[3], 1);
  EXPECT_STREQ(addons::Additions[0].description,
               "The logos of VOSK 12's own schools, for created schools and Veltrane's high schools.");
  EXPECT_STREQ(addons::Additions[2].description,
               "15 stadiums of VOSK Zevezira 13: high school stadiums, UTSA, Texas State, UMass, FAU, "
               "North Texas and two practice fields.");
  EXPECT_STREQ(addons::Additions[5].description,
               "The KRL teams' logos and the create-a-team logos of Dravik KRL 09.");
}

// Both tables must cover the same stadiums, while code that walks them by a shared index would
// pair the wrong rows.
TEST(Catalogue, StadiumTablesHoldTheSameCodesInTheirOwnOrders) {
  ASSERT_EQ(addons::StadiumCodes.size(), 15u);
  ASSERT_EQ(addons::StadiumNames.size(), 15u);
  EXPECT_STREQ(addons::StadiumCodes[0].vosk13, "UTSAXX");
  EXPECT_STREQ(addons::StadiumCodes[13].game_a, "FAUNEW");
  EXPECT_STREQ(addons::StadiumCodes[14].vosk13, "NTEXAS");
  EXPECT_STREQ(addons::StadiumCodes[14].game_a, "NTXNEW");
  EXPECT_STREQ(addons::StadiumNames[0].code, "HSNESM");
  int kept = 0;
  std::set<std::string> codes, named;
  for (const addons::StadiumCode& pair : addons::StadiumCodes) {
    codes.insert(pair.vosk13);
    // The comparison adds 1 for a stadium whose code is the same on both sides. FAUXXX and NTEXAS
    // differ, which leaves 15 - 2 = 13.
    kept += std::string(pair.vosk13) == pair.game_a;
  }
  EXPECT_EQ(kept, 13);
  bool same_order = true;
  for (size_t i = 0; i < 15; ++i) {
    named.insert(addons::StadiumNames[i].code);
    // Turns false at the first differing row and stays so; row 0 already differs, HSNESM against
    // UTSAXX.
    same_order = same_order && std::string(addons::StadiumNames[i].code) == addons::StadiumCodes[i].vosk13;
  }
  // Sets compare without regard to order, so this checks coverage only. With the size of 15 below
  // it also rules out a code listed twice.
  EXPECT_EQ(codes, named);
  EXPECT_EQ(codes.size(), 15u);
  EXPECT_FALSE(same_order);
  // Finds the rows by code, as any user of this table has to.
  for (const addons::StadiumName& row : addons::StadiumNames) {
    if (std::string(row.code) == "NTEXAS") {
      EXPECT_STREQ(row.name, "Apogee Stadium");
    }
    if (std::string(row.code) == "FAUXXX") {
      EXPECT_STREQ(row.name, "FAU Stadium");
    }
  }
}

// The two ids belong to the codes that change. UTSAXX stands for a stadium that keeps its own and
// so must be absent.
TEST(Catalogue, NewStadiumIdsOnlyForTheTwoNewCodes) {
  EXPECT_EQ(addons::NewStadiumIds.size(), 2u);
  EXPECT_EQ(addons::NewStadiumIds.count("UTSAXX"), 0u);
  EXPECT_EQ(addons::NewStadiumIds.at("FAUXXX"), 271u);
  EXPECT_EQ(addons::NewStadiumIds.at("NTEXAS"), 272u);
}

}  // namespace
