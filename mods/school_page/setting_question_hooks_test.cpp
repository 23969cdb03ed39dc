// The setting question hooks on a synthetic custom school page with a record
// behind the record word, and stand-in bodies that answer the game's options
// of the uniform style (25) and the colours (67).
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "mods/addon_logos/logo_colours.h"
#include "mods/champ/strength_word.h"
#include "mods/school_page/school_page_guest.h"
#include "runtime/memory/guest_bytes.h"
#include "runtime/memory/guest_memory.h"
#include "tests/standin_game/standin_layout.h"
#include "tests/support/guest_scratch.h"
#include "tests/support/standin_in_process.h"

namespace hooks {
// The test calls the hooks directly, so name, namespace and signature here must agree with what
// GUEST_HOOK defines. A difference would only show when linking.
void SettingValueHook(PPCContext&, uint8_t*);
void SchoolSettingHook347(PPCContext&, uint8_t*);
void SchoolSettingHook351(PPCContext&, uint8_t*);
void SettingOptionTextHook(PPCContext&, uint8_t*);
void SchoolSettingHook349(PPCContext&, uint8_t*);
}  // namespace hooks

namespace {

// This outlives the fixture and SetUp does not reset it, so a test that changes it has to put 30
// back.
uint32_t g_colour_count = 30;
uint32_t g_texts = 0;  // 64 bytes per option text

// The game's option count: the colours for 67, 9 for anything else.
void GameCount(PPCContext& ctx, uint8_t*) { ctx.r3 = static_cast<uint32_t>(ctx.r4) == 67 ? g_colour_count : 9; }
// The game's option texts: colours "navy", "BLUE" then "Plaid"; uniform
// styles "Helmet Set A", "Helmet Set B", then "Style N".
void GameText(PPCContext& ctx, uint8_t*) {
  const uint32_t setting = static_cast<uint32_t>(ctx.r4), option = static_cast<uint32_t>(ctx.r5);
  // The remainder keeps the address inside the 64 slots. Options 64 apart share a slot whatever
  // their setting, so a text must be read before another one overwrites it.
  const uint32_t out = g_texts + 64 * (option % 64);
  std::string text;
  if (setting == 67) text = option == 0 ? "navy" : option == 1 ? "BLUE" : "Plaid";
  else if (setting == 25) text = option == 0 ? "Helmet Set A" : option == 1 ? "Helmet Set B" : "Style " + std::to_string(option);
  else text = "game " + std::to_string(setting) + "/" + std::to_string(option);
  std::snprintf(reinterpret_cast<char*>(GuestToHost(out)), 64, "%s", text.c_str());
  ctx.r3 = out;
}

class SettingQuestionHooks : public ::testing::Test {
 protected:
  void SetUp() override {
    standin_ = testkit::BindStandinInProcess();
    ASSERT_NE(standin_, nullptr);
    // The numbers are those of CallOriginal in the hooks: 45 is the option count and 38 the option
    // text. Bodies that are not replaced answer kBodyAnswer plus their number, which shows which
    // one was reached.
    standin_->set_body(45, &GameCount);
    standin_->set_body(38, &GameText);
    if (!g_texts) g_texts = testkit::GuestScratch(64 * 64);
    // The record word has a fixed guest address, so its 4 KiB page, found by rounding the address
    // down, has to be committed before the store below.
    ASSERT_TRUE(CommitGuestMemory(mods::kCustomSchoolRecordWord & ~0xFFFu, 0x1000));
    record_ = testkit::GuestScratch(512);
    StoreBE32(GuestToHost(mods::kCustomSchoolRecordWord), record_);
    StoreBE32(GuestToHost(record_ + mods::kRecordShowName), 1);
    // The 3 in the top byte is there to be cleared when a strength is set.
    StoreBE32(GuestToHost(record_ + mods::kRecordStrength), 0x03000000u | mods::EncodeStrength(2, 1));
    page_ = testkit::GuestScratch(1024);
    // The word at offset 4 is the page kind. Tests overwrite it with 5 or 6 to turn this page into
    // another one.
    StoreBE32(GuestToHost(page_ + 4), 8);
    ctx_ = testkit::MakeGuestContext();
    // The page state is shared by the whole process, so choices left by an earlier test have to be
    // cleared.
    mods::PageState() = {};
  }
  void TearDown() override {
    standin_->set_body(45, nullptr);
    standin_->set_body(38, nullptr);
    // Clearing the word removes the record, so later code in this process does not pick up this
    // test's memory.
    StoreBE32(GuestToHost(mods::kCustomSchoolRecordWord), 0);
  }
  void Lock(bool on) { GuestToHost(page_ + mods::kPageLockOffset)[0] = on ? 1 : 0; }
  // Every register is set again for each question, because a hook leaves its answer in r3 and a
  // colour text also rewrites r4 and r5. The link register is fixed because hook 351 compares it
  // with a known caller.
  uint32_t Ask(void (*hook)(PPCContext&, uint8_t*), uint32_t setting, uint32_t v = 0) {
    ctx_.r3 = page_;
    ctx_.r4 = setting;
    ctx_.r5 = v;
    ctx_.lr = 0;
    hook(ctx_, GuestBase());
    return static_cast<uint32_t>(ctx_.r3);
  }
  // The text hook answers with a guest address, which is followed here to the string.
  std::string Text(uint32_t setting, uint32_t v) {
    return testkit::ReadGuestCString(Ask(hooks::SettingOptionTextHook, setting, v));
  }

  const testkit::StandinInProcess* standin_ = nullptr;
  uint32_t record_ = 0, page_ = 0;
  PPCContext ctx_{};
};

TEST_F(SettingQuestionHooks, LockedPageOffersRostercraftOnly) {
  Lock(true);
  // No field is zero, so the attempts to set 0 below would be visible if they got through. The
  // value hook still answers 0, since a locked page does not show these choices.
  mods::PageState().logo = {7, 4, 5, 1, 2, 1};
  mods::PageState().helmet_style = 3;
  for (uint32_t setting : {80u, 81u, 82u, 83u, 84u, 85u}) {
    EXPECT_EQ(Ask(hooks::SchoolSettingHook351, setting), 1u) << setting;
    EXPECT_EQ(Ask(hooks::SettingValueHook, setting), 0u) << setting;
    EXPECT_EQ(Text(setting, 1), "Rostercraft") << setting;
    Ask(hooks::SchoolSettingHook349, setting, 0);
  }
  EXPECT_EQ(mods::PageState().logo.colour1, 4u) << "setting a locked logo changes nothing";
  EXPECT_EQ(mods::PageState().logo.shoulder, 2u);
  // The helmet style is checked apart from the others because its only locked option reads "None",
  // not "Rostercraft".
  EXPECT_EQ(Ask(hooks::SchoolSettingHook351, 86), 1u);
  EXPECT_EQ(Text(86, 3), "None");
  Ask(hooks::SchoolSettingHook349, 86, 5);
  EXPECT_EQ(mods::PageState().helmet_style, 3u);
}

TEST_F(SettingQuestionHooks, HelmetStylesFromTheUniformStyles) {
  Lock(false);
  EXPECT_EQ(Ask(hooks::SchoolSettingHook351, 86), 15u);
  EXPECT_EQ(Text(86, 0), "None");
  EXPECT_EQ(Text(86, 1), "Helmet 1");
  EXPECT_EQ(Text(86, 2), "Helmet 2");
  // The game's text "Style 3" is kept whole and then numbered, being the first with that name.
  EXPECT_EQ(Text(86, 3), "Style 3 1");
  // Asking for the text of a style that does not exist gives "None", whereas setting one stores
  // the last style, 14.
  EXPECT_EQ(Text(86, 20), "None");
  Ask(hooks::SchoolSettingHook349, 86, 30);
  EXPECT_EQ(Ask(hooks::SettingValueHook, 86), 14u);
}

TEST_F(SettingQuestionHooks, ColoursComeFromTheGamesColourNames) {
  Lock(false);
  // A list of the wrong length is put in place first. The count question then has to rebuild it,
  // so the list must be read after that question.
  mods::SetLogoColourList({1, 2});
  EXPECT_EQ(Ask(hooks::SchoolSettingHook351, 81), 31u);
  std::vector<uint32_t> list = mods::LogoColourListCopy();
  ASSERT_EQ(list.size(), 30u) << "rebuilt for the game's colour count";
  EXPECT_EQ(list[0], 0x13284Cu) << "navy: Navy";
  EXPECT_EQ(list[1], 0x0B47A8u) << "BLUE: Blue";
  EXPECT_EQ(list[5], 0x0B47A8u) << "unknown at 5: row 5";
  EXPECT_EQ(list[29], 0x808080u);
  EXPECT_EQ(Text(81, 0), "Original");
  // Option 2 is passed on as option 1 of setting 67, because "Original" takes the first place.
  EXPECT_EQ(Text(82, 2), "BLUE");
  g_colour_count = 12;
  EXPECT_EQ(Ask(hooks::SchoolSettingHook351, 82), 13u);
  EXPECT_EQ(mods::LogoColourListCopy().size(), 12u);
  g_colour_count = 30;
  // The setter keeps 40 in the page state, and the limit is applied when the value is asked for.
  Ask(hooks::SchoolSettingHook349, 81, 40);
  EXPECT_EQ(Ask(hooks::SettingValueHook, 81), 30u) << "clamped to the colour count";
}

TEST_F(SettingQuestionHooks, ShowNameAndStrengthLiveInTheRecord) {
  Lock(false);
  EXPECT_EQ(Ask(hooks::SettingValueHook, 88), 1u);
  EXPECT_EQ(Text(88, 7), "Custom Initial");
  // The result is 2, so an option that is too large is not clamped to the last one, 3. Only the
  // two low bits of 6 remain.
  Ask(hooks::SchoolSettingHook349, 88, 6);
  EXPECT_EQ(LoadBE32(GuestToHost(record_ + mods::kRecordShowName)), 2u);
  EXPECT_EQ(Ask(hooks::SettingValueHook, 78), 2u);
  EXPECT_EQ(Ask(hooks::SettingValueHook, 87), 1u);
  EXPECT_EQ(Text(87, 9), "CHAMP");
  Ask(hooks::SchoolSettingHook349, 87, 3);
  EXPECT_EQ(LoadBE32(GuestToHost(record_ + mods::kRecordStrength)), mods::EncodeStrength(2, 3))
      << "the helmet byte on top is cleared";
  // Show Name and strengths are the custom page's alone.
  StoreBE32(GuestToHost(page_ + 4), 5);
  // The record is still there, so it is the page kind alone that sends the question to the game's
  // body 37.
  EXPECT_EQ(Ask(hooks::SettingValueHook, 88), standin::kBodyAnswer + 37);
}

TEST_F(SettingQuestionHooks, GameSettingsAndOtherPagesReachTheGame) {
  Lock(false);
  EXPECT_EQ(Ask(hooks::SettingValueHook, 25), standin::kBodyAnswer + 37);
  EXPECT_EQ(Ask(hooks::SchoolSettingHook347, 9), standin::kBodyAnswer + 41);
  EXPECT_EQ(Text(25, 1), "Helmet Set B");
  EXPECT_EQ(Ask(hooks::SchoolSettingHook351, 67), 30u);
  StoreBE32(GuestToHost(page_ + 4), 6);
  EXPECT_EQ(Ask(hooks::SchoolSettingHook351, 80), 9u);
}

}  // namespace
