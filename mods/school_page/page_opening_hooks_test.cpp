// The school pages through their hooks with builder-made career tables in
// the stand-in game's table engine and two addon stadiums in this program's
// addons folder (none in the CTest entry that sets VOSK_NOADDONS): opening a
// page reads the school's initial, helmet style, logo choice and stadium;
// the difficulty counts follow the scheduled CHAMP school; the stadium and
// logo settings answer from the addon stadiums and the logo catalogue.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "mods/addon_logos/logo_catalogue.h"
#include "mods/addon_stadiums/addon_stadiums.h"
#include "mods/champ/strength_word.h"
#include "mods/school_page/school_page_guest.h"
#include "runtime/log/text_convert.h"
#include "runtime/memory/guest_bytes.h"
#include "runtime/memory/guest_memory.h"
#include "services/fs/guest_paths.h"
#include "tests/standin_game/standin_layout.h"
#include "tests/support/addon_files_writer.h"
#include "tests/support/addon_folders.h"
#include "tests/support/guest_scratch.h"
#include "tests/support/run_program.h"
#include "tests/support/school_tables.h"
#include "tests/support/standin_in_process.h"

namespace hooks {
// Declared here so that the tests can call the hooks directly, without going through the game's
// code.
void SchoolSettingHook337(PPCContext&, uint8_t*);
void SchoolSettingHook350(PPCContext&, uint8_t*);
void SettingValueHook(PPCContext&, uint8_t*);
void SchoolSettingHook347(PPCContext&, uint8_t*);
void SchoolSettingHook351(PPCContext&, uint8_t*);
void SettingOptionTextHook(PPCContext&, uint8_t*);
void SchoolSettingHook349(PPCContext&, uint8_t*);
}  // namespace hooks

namespace {

namespace fs = std::filesystem;

// The presence of the variable decides; its value is not looked at.
bool AddonsSwitchedOff() {
  return std::getenv("VOSK_NOADDONS") != nullptr;
}

// stadiums.txt with the addon stadiums 601 and 602.
class AddonFiles : public ::testing::Environment {
 public:
  // Runs once before the first test. The folders are set up before the file path is asked for, so
  // stadiums.txt lands in the temporary folder.
  void SetUp() override {
    const fs::path root = folder_.path();
    testkit::StartAddonFolders(root);
    const std::string text = testkit::WriteStadiumsText({{601, "North Dome", {}}, {602, "South Bowl", {}}});
    ASSERT_TRUE(testkit::WriteAddonFile(WideToUtf8(AddonFilePath("stadiums.txt").wstring()),
                                        std::vector<uint8_t>(text.begin(), text.end())));
  }

 private:
  // A member, so the folder lasts as long as the environment and the file is there for all the
  // tests.
  testkit::TempFolder folder_;
};
// Registering in a namespace-scope initialiser puts the environment in place before the tests run.
// The test framework owns and deletes the object.
const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new AddonFiles);

// Ids of the school's own stadiums, options 0 to 2, chosen apart from the addon ids 601 and 602.
constexpr uint32_t kOwnStadiums[3] = {501, 502, 503};

class SchoolPageOpening : public ::testing::Test {
 protected:
  void SetUp() override {
    standin_ = testkit::BindStandinInProcess();
    ASSERT_NE(standin_, nullptr);
    // The engine is switched on before the tables are built, because they are built in it.
    standin_->use_tdb_engine(1);
    tables_.Build();
    // The errors and the queries logged while building are read and dropped, so that the tests see
    // their own alone.
    standin_->TdbErrors();
    standin_->TdbRan();
    ASSERT_TRUE(CommitGuestMemory(mods::kCustomSchoolRecordWord & ~0xFFFu, 0x1000));
    record_ = testkit::GuestScratch(512);
    for (uint32_t t = 0; t < 3; ++t) StoreBE32(GuestToHost(record_ + 380 + 4 * t), kOwnStadiums[t]);
    StoreBE32(GuestToHost(record_ + mods::kRecordSchool), 6);
    StoreBE32(GuestToHost(mods::kCustomSchoolRecordWord), record_);
    page_ = testkit::GuestScratch(1024);
    StoreBE32(GuestToHost(page_ + 4), 8);
    ctx_ = testkit::MakeGuestContext();
    mods::PageState() = {};
  }
  void TearDown() override {
    StoreBE32(GuestToHost(mods::kCustomSchoolRecordWord), 0);
    if (!standin_) return;
    // Checked after each test, so a malformed query fails the test even when the hook's fallback
    // value looks right.
    EXPECT_EQ(standin_->TdbErrors(), "") << "the engine reported errors";
    standin_->use_tdb_engine(0);
  }
  // Puts the page, setting and option into r3 to r5. The link register is set too, because the
  // difficulty count depends on which caller asks.
  uint32_t Ask(void (*hook)(PPCContext&, uint8_t*), uint32_t setting, uint32_t v = 0, uint32_t lr = 0) {
    ctx_.r3 = page_;
    ctx_.r4 = setting;
    ctx_.r5 = v;
    ctx_.lr = lr;
    hook(ctx_, GuestBase());
    return static_cast<uint32_t>(ctx_.r3);
  }
  std::string Text(uint32_t setting, uint32_t v) {
    return testkit::ReadGuestCString(Ask(hooks::SettingOptionTextHook, setting, v));
  }
  // Unlike the other hooks, this one takes the record in r3 and the school in r4, so Ask can't be
  // used.
  void Open(uint32_t school) {
    ctx_.r3 = record_;
    ctx_.r4 = school;
    ctx_.lr = 0;
    hooks::SchoolSettingHook337(ctx_, GuestBase());
  }
  // The word at +72 is the index the game applies to the stadium ids at +380.
  uint32_t StadiumWord() const { return LoadBE32(GuestToHost(record_ + 72)); }

  const testkit::StandinInProcess* standin_ = nullptr;
  testkit::SchoolTables tables_;
  uint32_t record_ = 0, page_ = 0;
  alignas(64) PPCContext ctx_{};
};

TEST_F(SchoolPageOpening, OpeningReadsTheSchoolsRows) {
  // The choice is packed in one word: logo from bit 0, first colour from bit 9, second from bit
  // 15, helmet at bit 21, shoulder from bit 22, midfield from bit 24.
  const uint32_t logo_word = 150 | 3u << 9 | 4u << 15 | 1u << 21 | 3u << 22 | 1u << 24;
  tables_.AddUniform(1006, 0, logo_word);
  // The initial is stored as three separate character fields, read in the order R, G, B to give
  // "ABC".
  tables_.Set(6, "RCBT", 'A');
  tables_.Set(6, "GCBT", 'B');
  tables_.Set(6, "BCBT", 'C');
  const bool addons = !AddonsSwitchedOff();
  // The first three columns go into the school's row, the others are expected. The helmet values
  // cover 14, the last style, and the top bytes 0x0F and 0xFF, which read as none. Stadium 700 is
  // neither an own nor an addon stadium, so it gives option 0.
  const struct {
    uint32_t xtsh, knrt, digs;
    uint32_t show_name;
    const char* initial;
    uint32_t helmet, stadium;
  } cases[] = {
      {3, 0x05000000u | mods::EncodeStrength(1, 2), 502, 3, "ABC", 5, 1},
      {1, 0x0E000000u, 503, 1, "", 14, 2},
      {7, 0x0F000000u, 601, 3, "", 0, addons ? 3u : 0u},  // two bits kept; the initial only for 3 itself
      {2, 0xFF000000u, 602, 2, "", 0, addons ? 4u : 0u},
      {0, 0, 700, 0, "", 0, 0},
  };
  for (const auto& c : cases) {
    tables_.Set(6, "XTSH", c.xtsh);
    tables_.Set(6, "KNRT", c.knrt);
    tables_.Set(6, "DIGS", c.digs);
    // Reset for each case so that a value left by the case before can't pass for one read now.
    mods::PageState() = {};
    const uint64_t bodies = standin_->body_calls(31);
    Open(6);
    // The hook must run the game's body exactly once, whatever the rows hold.
    EXPECT_EQ(standin_->body_calls(31), bodies + 1) << "the game's body opens the page";
    const mods::SchoolPageState& s = mods::PageState();
    EXPECT_EQ(s.saved_show_name, c.show_name) << c.xtsh;
    EXPECT_STREQ(s.initial, c.initial) << c.xtsh;
    EXPECT_STREQ(s.saved_initial, c.initial) << c.xtsh;
    EXPECT_EQ(s.helmet_style, c.helmet) << std::hex << c.knrt;
    EXPECT_EQ(s.saved_helmet_style, c.helmet) << std::hex << c.knrt;
    EXPECT_EQ(s.saved_stadium_option, c.stadium) << c.digs;
    // The option must be in the record as well as in the page state, since the game works from the
    // record.
    EXPECT_EQ(mods::StadiumOptionOfRecord(record_), c.stadium) << c.digs;
    EXPECT_EQ(s.logo.logo, 150u);
    EXPECT_EQ(s.logo.colour1, 3u);
    EXPECT_EQ(s.logo.colour2, 4u);
    EXPECT_EQ(s.logo.helmet, 1u);
    EXPECT_EQ(s.logo.shoulder, 2u) << "3 reads as 2";
    EXPECT_EQ(s.logo.midfield, 1u);
    EXPECT_EQ(s.saved_logo.logo, 150u);
  }
  // A school without a uniform row has no logo.
  Open(7);
  // The state still held logo 150 from the cases above, so 0 shows that it was overwritten.
  EXPECT_EQ(mods::PageState().logo.logo, 0u);
}

TEST_F(SchoolPageOpening, TheSecondPageReadsTheEditedSchoolsLogo) {
  tables_.AddUniform(1006, 0, 88 | 2u << 9);
  // The logo is read for kind 5 with a record. The custom page, kind 8, and a page without a
  // record keep the marker 7.
  const struct {
    uint32_t kind;
    bool record;
    uint32_t logo;
  } cases[] = {{5, true, 88}, {8, true, 7}, {5, false, 7}};
  for (const auto& c : cases) {
    mods::PageState().logo = mods::PageState().saved_logo = {7, 0, 0, 0, 0, 0};
    StoreBE32(GuestToHost(page_ + 4), c.kind);
    StoreBE32(GuestToHost(mods::kCustomSchoolRecordWord), c.record ? record_ : 0);
    const uint64_t bodies = standin_->body_calls(44);
    // The hook reads r3 alone, so the other registers need no values.
    ctx_.r3 = page_;
    hooks::SchoolSettingHook350(ctx_, GuestBase());
    EXPECT_EQ(standin_->body_calls(44), bodies + 1);
    EXPECT_EQ(mods::PageState().logo.logo, c.logo) << c.kind << " " << c.record;
    EXPECT_EQ(mods::PageState().saved_logo.logo, c.logo);
  }
  // The last case read nothing, so the colour is the marker's 0 and not the row's 2.
  EXPECT_EQ(mods::PageState().logo.colour1, 0u);
}

TEST_F(SchoolPageOpening, DifficultyCountsFollowTheScheduledChampSchool) {
  // School 3 is made a CHAMP and is given a game below. School 9 is one too but has no game, so it
  // must not affect the count.
  tables_.Set(3, "KNRT", mods::EncodeStrength(4, 1));
  tables_.Set(9, "KNRT", mods::EncodeStrength(0, 4));  // CHAMP but not scheduled
  tables_.Schedule(12, 5, 3);
  // A count of 4 offers options 0 to 3 and leaves out option 4, the CHAMP text, because another
  // school already holds it.
  EXPECT_EQ(Ask(hooks::SchoolSettingHook351, 78), 4u) << "school 6 edited, school 3 is the CHAMP";
  EXPECT_EQ(Ask(hooks::SchoolSettingHook351, 87), 4u);
  EXPECT_EQ(Text(78, 4), "CHAMP");
  StoreBE32(GuestToHost(record_ + mods::kRecordSchool), 3);
  // The school that is the CHAMP must still be able to show its own value, so it gets all five
  // options.
  EXPECT_EQ(Ask(hooks::SchoolSettingHook351, 78), 5u) << "the CHAMP school itself";

  // The caller that asks again gets the remembered answer, on any page, without a search.
  StoreBE32(GuestToHost(record_ + mods::kRecordSchool), 6);
  // Empties the query log, so that the empty log checked below proves no search was made.
  standin_->TdbRan();
  EXPECT_EQ(Ask(hooks::SchoolSettingHook351, 87, 0, mods::kRememberedDifficultyCaller), 5u);
  // Kind 6 is neither school page: the remembered caller still gets its answer, while an ordinary
  // caller is sent to the game.
  StoreBE32(GuestToHost(page_ + 4), 6);
  EXPECT_EQ(Ask(hooks::SchoolSettingHook351, 78, 0, mods::kRememberedDifficultyCaller), 5u);
  EXPECT_EQ(standin_->TdbRan(), "");
  EXPECT_EQ(Ask(hooks::SchoolSettingHook351, 78), standin::kBodyAnswer + 45) << "other pages ask the game";
  StoreBE32(GuestToHost(page_ + 4), 8);

  tables_.ClearGames();
  EXPECT_EQ(Ask(hooks::SchoolSettingHook351, 78), 5u) << "no CHAMP school scheduled";
  // Here school 3 stands in the other place of the game, and it must be found there too.
  tables_.Schedule(13, 3, 0);
  EXPECT_EQ(Ask(hooks::SchoolSettingHook351, 78), 4u);
}

TEST_F(SchoolPageOpening, StadiumOptionsReachTheAddonStadiums) {
  if (AddonsSwitchedOff()) GTEST_SKIP() << "VOSK_NOADDONS is set";
  ASSERT_EQ(mods::AddonStadiums().size(), 2u);
  // Three own stadiums and two from the addons file.
  EXPECT_EQ(Ask(hooks::SchoolSettingHook351, 12), 5u);
  // The sixth text is for option 5, one past the end, which repeats the last stadium.
  const char* texts[] = {"High School 1", "High School 2", "High School 3", "North Dome", "South Bowl", "South Bowl"};
  for (uint32_t v = 0; v < 6; ++v) EXPECT_EQ(Text(12, v), texts[v]) << v;

  // Choosing an addon stadium stores in the record an index that reaches beyond the record's own
  // three ids.
  Ask(hooks::SchoolSettingHook349, 12, 3);
  const uint32_t ids = mods::BuildAddonStadiumIds();
  // The stored index is the distance in words from the record's ids to the addon id list, so the
  // game's own address sum lands on 601.
  EXPECT_EQ(record_ + 380 + 4 * StadiumWord(), ids) << "the game's indexing reaches the first addon id";
  EXPECT_EQ(LoadBE32(GuestToHost(record_ + 380 + 4 * StadiumWord())), 601u);
  EXPECT_EQ(Ask(hooks::SettingValueHook, 12), 3u);
  Ask(hooks::SchoolSettingHook349, 12, 4);
  EXPECT_EQ(LoadBE32(GuestToHost(record_ + 380 + 4 * StadiumWord())), 602u);
  EXPECT_EQ(Ask(hooks::SettingValueHook, 12), 4u);
  // Option 7 is past the five available, so it falls back to an own stadium: 7 mod 3 is 1.
  const struct {
    uint32_t v, word, option;
  } own[] = {{0, 0, 0}, {2, 2, 2}, {7, 1, 1}};  // beyond the addon stadiums: v mod 3
  for (const auto& c : own) {
    Ask(hooks::SchoolSettingHook349, 12, c.v);
    EXPECT_EQ(StadiumWord(), c.word) << c.v;
    EXPECT_EQ(Ask(hooks::SettingValueHook, 12), c.option) << c.v;
  }
  // The current option is 1 at this point, so the answer 4 shows that this hook reads the saved
  // value.
  mods::PageState().saved_stadium_option = 4;
  EXPECT_EQ(Ask(hooks::SchoolSettingHook347, 12), 4u);

  // A locked page, or no record, leaves the stadium to the game.
  GuestToHost(page_ + mods::kPageLockOffset)[0] = 1;
  EXPECT_EQ(Ask(hooks::SchoolSettingHook351, 12), standin::kBodyAnswer + 45);
  GuestToHost(page_ + mods::kPageLockOffset)[0] = 0;
  // With the lock off again, the missing record alone must send the question to the game.
  StoreBE32(GuestToHost(mods::kCustomSchoolRecordWord), 0);
  EXPECT_EQ(Ask(hooks::SettingValueHook, 12), standin::kBodyAnswer + 37);
}

TEST_F(SchoolPageOpening, WithoutAddonStadiumsTheGameAnswersTheStadium) {
  if (!AddonsSwitchedOff()) GTEST_SKIP() << "runs in its own CTest entry with VOSK_NOADDONS set";
  EXPECT_TRUE(mods::AddonStadiums().empty());
  // The record gets a value of its own so that any write by the hook would show at the end.
  StoreBE32(GuestToHost(record_ + 72), 2);
  EXPECT_EQ(Ask(hooks::SchoolSettingHook351, 12), standin::kBodyAnswer + 45);
  EXPECT_EQ(Ask(hooks::SettingValueHook, 12), standin::kBodyAnswer + 37);
  // Option 3 would be the first addon stadium. Without addons its text is left to the game as
  // well.
  EXPECT_EQ(Ask(hooks::SettingOptionTextHook, 12, 3), standin::kBodyAnswer + 38);
  const uint64_t bodies = standin_->body_calls(43);
  Ask(hooks::SchoolSettingHook349, 12, 3);
  EXPECT_EQ(standin_->body_calls(43), bodies + 1);
  EXPECT_EQ(StadiumWord(), 2u) << "the record is the game's";
}

TEST_F(SchoolPageOpening, TheLogoSettingChoosesFromTheCatalogue) {
  const uint32_t n = Ask(hooks::SchoolSettingHook351, 80);
  const std::vector<uint64_t> catalogue = mods::LogoCatalogue();
  ASSERT_EQ(n, catalogue.size());
  ASSERT_GT(n, 2u) << "None and the 2007 logos at least";
  EXPECT_EQ(Text(80, 0), "None");
  // The first logo after "None", one from the middle and the last cover both ends of the list.
  for (const uint32_t k : {1u, n / 2, n - 1}) {
    Ask(hooks::SchoolSettingHook349, 80, k);
    // A catalogue entry holds the logo number in its low 32 bits and the guest address of its text
    // in the high 32.
    EXPECT_EQ(mods::PageState().logo.logo, static_cast<uint32_t>(catalogue[k])) << k;
    EXPECT_EQ(Ask(hooks::SettingValueHook, 80), k);
    EXPECT_EQ(Text(80, k), testkit::ReadGuestCString(static_cast<uint32_t>(catalogue[k] >> 32))) << k;
  }
  // Choosing and asking for the text must clamp alike, so both are tried with an option past the
  // end.
  Ask(hooks::SchoolSettingHook349, 80, n + 40);
  EXPECT_EQ(mods::PageState().logo.logo, static_cast<uint32_t>(catalogue[n - 1])) << "clamped to the last entry";
  EXPECT_EQ(Text(80, n + 40), Text(80, n - 1));
  mods::PageState().logo.logo = 999;  // no such logo
  // A logo that is not in the catalogue shows as option 0, "None".
  EXPECT_EQ(Ask(hooks::SettingValueHook, 80), 0u);
  // The current logo is still 999, so the answer 2 can only come from the saved choice.
  mods::PageState().saved_logo.logo = static_cast<uint32_t>(catalogue[2]);
  EXPECT_EQ(Ask(hooks::SchoolSettingHook347, 80), 2u);
}

}  // namespace
