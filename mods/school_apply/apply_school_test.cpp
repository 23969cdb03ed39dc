// Applying a saved school page through ApplySchoolHook, with the shared
// school tables and a 'DATS' table in the stand-in's table-database engine,
// addon stadiums from a stadiums.txt of the test, and a career whose week
// set-up is a recorded fake.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "mods/addon_stadiums/addon_stadiums.h"
#include "mods/champ/strength_word.h"
#include "mods/school_apply/logo_word.h"
#include "mods/school_page/school_page_guest.h"
#include "mods/school_page/setting_answers.h"
#include "mods/tdb/tdb_layout.h"
#include "runtime/log/text_convert.h"
#include "runtime/memory/guest_bytes.h"
#include "runtime/memory/guest_memory.h"
#include "services/fs/guest_paths.h"
#include "tests/standin_game/standin_layout.h"
#include "tests/support/addon_files_writer.h"
#include "tests/support/addon_folders.h"
#include "tests/support/guest_scratch.h"
#include "tests/support/log_capture.h"
#include "tests/support/run_program.h"
#include "tests/support/school_tables.h"
#include "tests/support/standin_in_process.h"
#include "tests/support/tdb_builder.h"

namespace hooks {
// Declared by hand so that the tests can call the hook directly with a context of their own.
void ApplySchoolHook(PPCContext&, uint8_t*);
}

namespace {

namespace fs = std::filesystem;
using tdb::Tag;

// The school's uniform row therefore has 'DIGT' = 1000 + 3 = 1003.
constexpr uint32_t kSchool = 3;
constexpr uint32_t kWeekSetup = 0x82391A38;
int g_week_setups = 0;
void WeekSetup(PPCContext&, uint8_t*) { ++g_week_setups; }
int g_bodies = 0;
// Stands in for the game's body. The answer in r3 shows that the hook passes the body's result on,
// and the zeroed r1 breaks any query made afterwards on the caller's context instead of the copy
// taken before the call.
void ApplyBody(PPCContext& ctx, uint8_t*) {
  ++g_bodies;
  ctx.r3 = 0x600D;
  ctx.r1 = 0;  // the game's body may leave any volatile register changed
}

// The addon stadiums of every test: 701 with three fields, 702 and 703.
void WriteStadiums() {
  // Static, so that the folder and its stadiums.txt last as long as the process and not just for
  // the first test.
  static testkit::TempFolder folder;
  static const bool written = [] {
    const fs::path root = folder.path();
    testkit::StartAddonFolders(root);
    const std::string text = testkit::WriteStadiumsText(
        {{701, "Owl Bowl", {{'s', "EMAN", "Owls"}, {'f', "TLAT", "3.75"}, {'i', "YTAC", "52000"}}},
         {702, "Unused Park", {{'i', "YTAC", "9"}}},
         {703, "Third Field", {}}});
    return testkit::WriteAddonFile(WideToUtf8(AddonFilePath("stadiums.txt").wstring()),
                                   std::vector<uint8_t>(text.begin(), text.end()));
  }();
  ASSERT_TRUE(written);
  // The order in the file decides the options that the tests choose: 3 is 701, 4 is 702 and 5 is
  // 703.
  ASSERT_EQ(mods::AddonStadiums().size(), 3u);
}

class ApplySchool : public ::testing::Test {
 protected:
  void SetUp() override {
    standin_ = testkit::BindStandinInProcess();
    ASSERT_NE(standin_, nullptr);
    WriteStadiums();
    standin_->use_tdb_engine(1);
    // 28 is the number with which the hook calls the game's body.
    standin_->set_body(28, &ApplyBody);
    // Both texts are read and dropped, which keeps an earlier test's queries and errors out of
    // checks that expect an empty text or a missing query.
    standin_->TdbErrors();
    standin_->TdbRan();
    static const bool placed = (testkit::PlaceGuestFake(kWeekSetup, &WeekSetup), true);
    ASSERT_TRUE(placed);
    tables_.Build();
    // These are shortcuts into tables_, which owns the builder; they are valid only after Build
    // and as long as the fixture lives.
    builder_ = tables_.builder.get();
    schools_ = tables_.schools;
    uniforms_ = tables_.uniforms;
    // No team the logo pictures know.
    for (uint32_t s = 0; s < 16; ++s) tables_.Set(s, "DIGT", 5000 + s);
    // The hook reads the record and the career through words at fixed guest addresses, so the
    // pages that hold them must be committed before anything is stored there. The mask rounds down
    // to the start of a 4096-byte page.
    ASSERT_TRUE(CommitGuestMemory(mods::kCustomSchoolRecordWord & ~0xFFFu, 0x1000));
    ASSERT_TRUE(CommitGuestMemory(mods::kCareerWord & ~0xFFFu, 0x1000));
    record_ = testkit::GuestScratch(512);
    StoreBE32(GuestToHost(mods::kCustomSchoolRecordWord), record_);
    StoreBE32(GuestToHost(record_ + mods::kRecordSchool), kSchool);
    for (uint32_t i = 0; i < 3; ++i) StoreBE32(GuestToHost(record_ + 380 + 4 * i), 100 + i);
    StoreBE32(GuestToHost(mods::kCareerWord), testkit::GuestScratch(0x1000));
    page_ = testkit::GuestScratch(1024);
    ctx_ = testkit::MakeGuestContext();
    // The page's choices are global. The reset gives every test no initial, helmet style 0 and a
    // logo word of 0 unless it sets its own.
    mods::PageState() = {};
    g_week_setups = g_bodies = 0;
  }
  // Later tests in this process must find neither the fake body nor pointers to this test's
  // scratch memory; the hook takes a zero record word as no record.
  void TearDown() override {
    standin_->set_body(28, nullptr);
    StoreBE32(GuestToHost(mods::kCustomSchoolRecordWord), 0);
    StoreBE32(GuestToHost(mods::kCareerWord), 0);
  }
  // The stadium table with these ids ('DIGS', 'DIUS' = 1000 + id), room for `rows`.
  void Stadiums(std::initializer_list<uint32_t> ids, uint16_t rows) {
    const uint32_t db = builder_->AddDatabase(Tag("DATS"));
    // Field positions and widths are in bits: 'EMAN' starts at bit 32, which is byte 4 of the row,
    // and 'YTAC' ends at bit 144, within the row's 24 bytes.
    stadiums_ = builder_->AddTable(db, {Tag("DATS"), 24, rows, 0, 0,
                                        {{Tag("DIGS"), 0, 16}, {Tag("DIUS"), 16, 16}, {Tag("EMAN"), 32, 64},
                                         {Tag("TLAT"), 96, 16}, {Tag("YTAC"), 112, 32}}});
    uint16_t n = 0;
    for (uint32_t id : ids) {
      // The count grows with each id, so as many ids as `rows` leave the table full, and fewer
      // leave room for an insert.
      builder_->SetRowsInUse(stadiums_, static_cast<uint16_t>(n + 1));
      builder_->SetField(stadiums_, n, Tag("DIGS"), id);
      builder_->SetField(stadiums_, n, Tag("DIUS"), 1000 + id);
      ++n;
    }
  }
  // The row of stadium id, -1 without one.
  int StadiumRow(uint32_t id) {
    // The count is read from the table's own header in guest memory, so rows that the hook's
    // queries inserted or deleted are taken into account.
    const uint16_t n = LoadBE16(GuestToHost(stadiums_ + tdb::kTableRowsInUse));
    for (uint16_t r = 0; r < n; ++r)
      if (builder_->GetField(stadiums_, r, Tag("DIGS")) == id) return r;
    return -1;
  }
  // Runs the hook once for a page of this kind: 8 is the custom school page, 5 the second school
  // page. SetUp alone resets g_bodies, so a test can call this only once.
  void Apply(uint32_t kind, bool locked = false) {
    StoreBE32(GuestToHost(page_ + 4), kind);
    GuestToHost(page_ + mods::kPageLockOffset)[0] = locked ? 1 : 0;
    ctx_.r3 = page_;
    // ApplyBody clears r1, so the stack pointer is kept here and put back after the hook.
    const uint64_t sp = ctx_.r1;
    hooks::ApplySchoolHook(ctx_, GuestBase());
    EXPECT_EQ(g_bodies, 1) << "the game's body ran once";
    EXPECT_EQ(ctx_.r3, 0x600Du);
    ctx_.r1 = sp;
  }
  // The array reference accepts only four-letter tags with their terminator; any other length
  // fails to compile.
  uint32_t School(uint32_t s, const char (&tag)[5]) { return builder_->GetField(schools_, s, Tag(tag)); }
  uint16_t UniformRows() { return LoadBE16(GuestToHost(uniforms_ + tdb::kTableRowsInUse)); }

  const testkit::StandinInProcess* standin_ = nullptr;
  testkit::SchoolTables tables_;
  testkit::TdbBuilder* builder_ = nullptr;
  uint32_t schools_ = 0, uniforms_ = 0, stadiums_ = 0, record_ = 0, page_ = 0;
  alignas(64) PPCContext ctx_{};
};

TEST_F(ApplySchool, TheLogoWordPacksEveryPart) {
  // The parts lie side by side: the logo in bits 0 to 8, two six-bit colours from 9 and 15, one
  // bit at 21, two bits at 22 and one at 24.
  EXPECT_EQ(mods::EncodeLogoChoice({250, 17, 33, 1, 2, 1}), 250u | 17u << 9 | 33u << 15 | 1u << 21 | 2u << 22 | 1u << 24);
  // Values too wide for their part are cut and do not spill into the next: 0x40 has no bit among
  // its lowest six and becomes 0, 3 becomes 1, 7 becomes 3 and 2 becomes 0.
  EXPECT_EQ(mods::EncodeLogoChoice({0x3FF, 0x7F, 0x40, 3, 7, 2}), 0x1FFu | 0x3Fu << 9 | 1u << 21 | 3u << 22);
  const mods::CustomLogoChoice c = mods::DecodeLogoChoice(mods::EncodeLogoChoice({301, 5, 60, 0, 1, 1}));
  EXPECT_EQ(c.logo, 301u);
  EXPECT_EQ(c.colour2, 60u);
  EXPECT_EQ(c.shoulder, 1u);
}

TEST_F(ApplySchool, TheSecondPageWritesHelmetAndLogoOnly) {
  Stadiums({242}, 4);
  // The Show Name, the initial and a CHAMP strength are all set, so the untouched fields below
  // show that the page kind held the writes back and not a lack of data.
  StoreBE32(GuestToHost(record_ + mods::kRecordShowName), 3);
  StoreBE32(GuestToHost(record_ + mods::kRecordStrength), mods::EncodeStrength(4, 1));
  std::snprintf(mods::PageState().initial, sizeof mods::PageState().initial, "AB");
  mods::PageState().helmet_style = 5;
  mods::PageState().logo = {301, 5, 60, 1, 2, 0};
  builder_->SetField(schools_, kSchool, Tag("KNRT"), 0x00010408);
  builder_->SetField(schools_, 9, Tag("KNRT"), mods::EncodeStrength(4, 4));
  testkit::LogCapture log;
  Apply(5);
  // The helmet style goes into the top byte and the lower 24 bits stay: 0x00010408 with style 5
  // becomes 0x05010408.
  EXPECT_EQ(School(kSchool, "KNRT"), 0x05010408u);
  EXPECT_EQ(School(kSchool, "XTSH"), 0u) << "no Show Name";
  EXPECT_EQ(School(kSchool, "RCBT"), 0u) << "no initial";
  EXPECT_EQ(School(9, "KNRT"), mods::EncodeStrength(4, 4)) << "no CHAMP rule";
  const uint32_t word = mods::EncodeLogoChoice(mods::PageState().logo);
  // The school had no uniform row, so a logo word other than zero inserts one.
  ASSERT_EQ(UniformRows(), 1u);
  EXPECT_EQ(builder_->GetField(uniforms_, 0, Tag("DIGT")), 1000 + kSchool);
  EXPECT_EQ(builder_->GetField(uniforms_, 0, Tag("OCUT")), 0u);
  EXPECT_EQ(builder_->GetField(uniforms_, 0, Tag("AADP")), word);
  char line[64];
  std::snprintf(line, sizeof line, "game mods: logo of school 3: %08X", word);
  EXPECT_EQ(log.Count(line), 1u);
  EXPECT_EQ(log.Count("the week's teams again"), 0u);
  EXPECT_EQ(g_week_setups, 0);
  EXPECT_EQ(standin_->TdbErrors(), "");
}

TEST_F(ApplySchool, TheCustomPageWritesShowNameInitialAndTheChampRuleAndDressesTheWeek) {
  Stadiums({242}, 4);
  // The hook keeps the lowest two bits: 0x103 & 3 is 3, the Show Name that uses the custom
  // initial.
  StoreBE32(GuestToHost(record_ + mods::kRecordShowName), 0x103);  // the low bits count
  StoreBE32(GuestToHost(record_ + mods::kRecordStrength), mods::EncodeStrength(4, 1));
  std::snprintf(mods::PageState().initial, sizeof mods::PageState().initial, "AB");
  // Old letters in the third and fourth place. The hook writes all four letters each time, with
  // zeros after "AB", so these have to disappear.
  builder_->SetField(schools_, kSchool, Tag("BCBT"), 'x');
  builder_->SetField(schools_, kSchool, Tag("R2BT"), 'y');
  // A second CHAMP school with a helmet style of 7. The rule has to lower its strength from 4 to 3
  // and leave the second value and the top byte alone.
  builder_->SetField(schools_, 9, Tag("KNRT"), mods::EncodeStrength(4, 2) | 0x07000000);
  builder_->SetField(schools_, kSchool, Tag("KNRT"), 0x00010408);
  testkit::LogCapture log;
  Apply(8);
  EXPECT_EQ(School(kSchool, "XTSH"), 3u);
  EXPECT_EQ(School(kSchool, "RCBT"), uint32_t{'A'});
  EXPECT_EQ(School(kSchool, "GCBT"), uint32_t{'B'});
  EXPECT_EQ(School(kSchool, "BCBT"), 0u) << "a two-character initial";
  EXPECT_EQ(School(kSchool, "R2BT"), 0u);
  EXPECT_EQ(School(9, "KNRT"), mods::EncodeStrength(3, 2) | 0x07000000u) << "the other CHAMP school is Great now";
  EXPECT_EQ(School(kSchool, "KNRT"), 0x00010408u) << "helmet style 0";
  EXPECT_EQ(UniformRows(), 0u) << "a zero logo word adds no row";
  EXPECT_EQ(log.Count("game mods: logo of school 3: 00000000"), 1u);
  EXPECT_EQ(g_week_setups, 1);
  EXPECT_EQ(log.Count("game mods: the week's teams again (an opponent was saved)"), 1u);
  EXPECT_EQ(standin_->TdbErrors(), "");
}

TEST_F(ApplySchool, ALockedCustomPageKeepsItsShowNameAndAnExistingUniformRowGetsTheWord) {
  Stadiums({242}, 4);
  StoreBE32(GuestToHost(record_ + mods::kRecordShowName), 2);
  // Two uniform rows of the same school: row 0 has 'OCUT' = 1, and row 1 keeps the 0 that the hook
  // looks for. Only row 1 may change, and no third row may appear.
  builder_->SetRowsInUse(uniforms_, 2);
  builder_->SetField(uniforms_, 0, Tag("DIGT"), 1000 + kSchool);
  builder_->SetField(uniforms_, 0, Tag("OCUT"), 1);
  builder_->SetField(uniforms_, 0, Tag("AADP"), 77);
  builder_->SetField(uniforms_, 1, Tag("DIGT"), 1000 + kSchool);
  builder_->SetField(uniforms_, 1, Tag("AADP"), 77);
  mods::PageState().logo = {12, 0, 0, 0, 0, 1};
  Apply(8, true);
  EXPECT_EQ(School(kSchool, "XTSH"), 0u);
  ASSERT_EQ(UniformRows(), 2u);
  EXPECT_EQ(builder_->GetField(uniforms_, 0, Tag("AADP")), 77u) << "another uniform";
  // Logo 12 with the last part set gives 12 + 0x01000000 = 0x0100000C.
  EXPECT_EQ(builder_->GetField(uniforms_, 1, Tag("AADP")), 12u | 1u << 24);
}

TEST_F(ApplySchool, AGameStadiumNeverTouchesTheStadiumTable) {
  Stadiums({242}, 4);
  StoreBE32(GuestToHost(record_ + 72), 2);
  Apply(8);
  // The table's name is searched for in everything that ran, so even a query that only reads it
  // would fail the test.
  EXPECT_EQ(standin_->TdbRan().find("DATS"), std::string::npos);
}

TEST_F(ApplySchool, AnAddonStadiumTakesTheRowOfOneNoSchoolUses) {
  // No row is free. 242 is the base stadium and school 5 plays in 100, which leaves 702 as the one
  // to give up for 701.
  Stadiums({242, 702, 100}, 3);  // full
  builder_->SetField(schools_, 5, Tag("DIGS"), 100);
  mods::SetStadiumOption(record_, 3);  // addon stadium 701
  ASSERT_EQ(mods::StadiumOptionOfRecord(record_), 3u);
  testkit::LogCapture log;
  Apply(5);
  EXPECT_EQ(StadiumRow(702), -1) << "deleted";
  EXPECT_GE(StadiumRow(100), 0) << "a school plays there";
  const int row = StadiumRow(701);
  ASSERT_GE(row, 0);
  // The name is read straight from the row, at byte 4, where 'EMAN' begins. It is the field's text
  // "Owls" and not the stadium's title "Owl Bowl".
  EXPECT_EQ(testkit::ReadGuestCString(builder_->Row(stadiums_, row) + 4), "Owls");
  // The column holds whole numbers, so 3.75 is stored as 3.
  EXPECT_EQ(builder_->GetField(stadiums_, row, Tag("TLAT")), 3u) << "3.75 passed as a double";
  EXPECT_EQ(builder_->GetField(stadiums_, row, Tag("YTAC")), 52000u);
  EXPECT_EQ(log.Count("game mods: stadium 701 added to the career"), 1u);
  // This error is expected: the insert is tried first, and a row is deleted only after it fails.
  EXPECT_NE(standin_->TdbErrors().find("table full"), std::string::npos) << "the first insert found no room";
}

TEST_F(ApplySchool, WithoutRoomTheFieldsAreWrittenToNoRow) {
  // The table is full again, but now neither row can go: 242 is the base stadium and 100 is in
  // use.
  Stadiums({242, 100}, 2);
  builder_->SetField(schools_, 5, Tag("DIGS"), 100);
  mods::SetStadiumOption(record_, 4);  // addon stadium 702
  testkit::LogCapture log;
  Apply(8);
  EXPECT_EQ(StadiumRow(702), -1);
  EXPECT_EQ(log.Count("game mods: stadium 702 has no room in the career"), 1u);
  const std::string ran = standin_->TdbRan();
  // The field updates run even though the insert failed; with no row for 702 they change nothing.
  EXPECT_NE(ran.find("update 'DATS' set 'YTAC'"), std::string::npos) << ran;
  standin_->TdbErrors();
}

TEST_F(ApplySchool, NothingIsAddedWithoutTheBaseStadiumOrWhenItIsThere) {
  // There is room for three more rows, so it is the missing 242 that prevents the insert.
  Stadiums({100}, 4);
  mods::SetStadiumOption(record_, 5);  // 703
  testkit::LogCapture log;
  Apply(5);
  EXPECT_EQ(StadiumRow(703), -1);
  EXPECT_EQ(standin_->TdbRan().find("insert into 'DATS'"), std::string::npos);
  EXPECT_EQ(log.Count("game mods: stadium"), 0u);
}

TEST_F(ApplySchool, AStadiumAlreadyInTheCareerIsLeftAsItIs) {
  Stadiums({242, 701}, 4);
  mods::SetStadiumOption(record_, 3);
  testkit::LogCapture log;
  Apply(5);
  // Finding 701 already there ends the work before any field is written, so values that the career
  // holds are not replaced from stadiums.txt.
  EXPECT_EQ(standin_->TdbRan().find("update 'DATS'"), std::string::npos);
  EXPECT_EQ(log.Count("game mods: stadium"), 0u);
}

TEST_F(ApplySchool, WithoutARecordOnlyTheGamesBodyAndTheWeekRun) {
  // Without a record the hook has no school number, so it skips the helmet and logo writes.
  // Dressing the week's teams depends on the page kind alone and still happens.
  StoreBE32(GuestToHost(mods::kCustomSchoolRecordWord), 0);
  Stadiums({242}, 4);
  testkit::LogCapture log;
  Apply(8);
  EXPECT_EQ(log.Count("logo of school"), 0u);
  EXPECT_EQ(g_week_setups, 1);
}

}  // namespace
