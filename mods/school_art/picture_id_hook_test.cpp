// The menu's picture numbers of the custom school lists (slot 371) with a
// stand-in game body: the logo placeholder becomes a preview picture number
// with its picture made, the stadium placeholder the chosen stadium's
// picture; other values and other callers keep the game's answer. Also the
// preview pictures as the guest file read asks for them.
#include <gtest/gtest.h>

#include <set>

#include "mods/addon_logos/logo_picture.h"
#include "mods/addon_stadiums/addon_stadiums.h"
#include "mods/school_art/preview_pictures.h"
#include "mods/school_art/stadium_picture.h"
#include "mods/school_art/test_support/art_files.h"
#include "mods/school_page/school_page_guest.h"
#include "mods/xpr/xpr_picture.h"
#include "services/fs/file_mod_hooks.h"
#include "tests/support/hook_slots.h"

namespace {

using testkit::R32;
using testkit::W32;

constexpr size_t kPictureIdSlot = 371;
constexpr int kPictureIdBody = 62, kQueryBody = 61;
constexpr uint32_t kMenuCaller = 0x829C8718;
constexpr uint32_t kGameAnswer = 0x11112222;

// The game's body: the picture word gets the game's own number unless it
// holds a placeholder, which the game passes on.
void GamePictureId(PPCContext& ctx, uint8_t*) {
  const uint32_t w = R32(static_cast<uint32_t>(ctx.r5));
  if (w != 0x7A7E && w != 0x7A7F) W32(static_cast<uint32_t>(ctx.r5), kGameAnswer);
  ctx.r3 = 0x55;
}

// The game's query routine over a 'DATS' table with one row: id 20,
// picture 77. Counts the stadium queries.
int g_queries = 0;
void GameStadiumQuery(PPCContext& ctx, uint8_t*) {
  ++g_queries;
  if (static_cast<uint32_t>(ctx.r8) == 20) W32(static_cast<uint32_t>(ctx.r7), 77);
  ctx.r3 = 0;
}

class PictureIds : public testkit::HookSlots {
 protected:
  void SetUp() override {
    HookSlots::SetUp();
    SetBody(kPictureIdBody, &GamePictureId);
    SetBody(kQueryBody, &GameStadiumQuery);
    testkit::CommitGlobal(mods::kCustomSchoolRecordWord);
    record_ = testkit::GuestScratch(1024);
    word_ = testkit::GuestScratch(16);
    g_queries = 0;
  }
  void TearDown() override {
    W32(mods::kCustomSchoolRecordWord, 0);
    HookSlots::TearDown();
  }
  // The hook for a picture word holding `value`, from `caller`: the word after it.
  uint32_t Ask(uint32_t value, uint32_t caller = kMenuCaller) {
    W32(word_, value);
    ctx_.r3 = 1;
    ctx_.r5 = word_;
    ctx_.lr = caller;
    reinterpret_cast<PPCFunc*>(const_cast<void*>(HostTable()[kPictureIdSlot]))(ctx_, GuestBase());
    EXPECT_EQ(ctx_.r3, 0x55u);  // the game's r3 stands
    return R32(word_);
  }
  uint32_t AskLogo(const mods::CustomLogoChoice& choice) {
    mods::PageState().logo = choice;
    return Ask(0x7A7F);
  }
  // The record chooses stadium word k; the school's own ids from +380.
  uint32_t AskStadium(uint32_t k, std::initializer_list<uint32_t> ids = {}) {
    W32(mods::kCustomSchoolRecordWord, record_);
    W32(record_ + 72, k);
    uint32_t at = record_ + 380;
    for (uint32_t id : ids) W32(at, id), at += 4;
    return Ask(0x7A7E);
  }
  static std::vector<uint8_t> Slot(uint32_t picture) {
    std::vector<uint8_t> out;
    EXPECT_TRUE(GetPreviewPicture(picture, out)) << picture;
    return out;
  }

  uint32_t record_ = 0, word_ = 0;
};

mods::CustomLogoChoice Logo(uint32_t logo, uint32_t c1 = 0, uint32_t c2 = 0) { return {logo, c1, c2, 0, 0, 0}; }

// The rotation is the process's: this test alone makes preview pictures.
TEST_F(PictureIds, LogoChoicesRotateThroughThePreviewNumbers) {
  std::vector<uint8_t> out;
  for (uint32_t id : {899u, 900u, 907u, 908u}) {
    EXPECT_FALSE(GetPreviewPicture(id, out)) << id;  // none made yet
    EXPECT_TRUE(out.empty());
  }
  // A logo the files hold; asked again, the same number and bytes.
  const uint32_t first = AskLogo(Logo(arttest::kLogoInFile, 2, 3));
  EXPECT_EQ(first, 900u);
  const std::vector<uint8_t> made = Slot(900);
  EXPECT_TRUE(made == mods::MakeXprPicture(mods::MakeLogoPicture(Logo(arttest::kLogoInFile, 2, 3))));
  EXPECT_NE(mods::DecodeXprPicture(made), std::vector<uint8_t>(mods::kPictureBytes, 0));
  EXPECT_EQ(AskLogo(Logo(arttest::kLogoInFile, 2, 3)), 900u);
  EXPECT_TRUE(Slot(900) == made);

  // Seven more choices take 901 .. 907, the eighth 900 again; a logo
  // without a picture gets a number with a transparent picture.
  for (uint32_t i = 1; i <= 7; ++i) EXPECT_EQ(AskLogo(Logo(1000 + i)), 900 + i) << i;
  EXPECT_TRUE(Slot(903) == mods::MakeXprPicture(std::vector<uint8_t>(mods::kPictureBytes, 0)));
  EXPECT_EQ(AskLogo(Logo(arttest::kLogoInFile, 9, 9)), 900u);
  EXPECT_FALSE(Slot(900) == made);
  // Colours are part of the key.
  EXPECT_EQ(AskLogo(Logo(arttest::kLogoInFile, 9, 10)), 901u);

  // A slot asked into itself keeps its bytes.
  mods::PreviewPictureSlots& p = mods::PreviewPictures();
  EXPECT_TRUE(GetPreviewPicture(901, p.slots[1]));
  EXPECT_EQ(p.slots[1].size(), mods::kXprPictureFileBytes);
  EXPECT_FALSE(GetPreviewPicture(908, out));
}

TEST_F(PictureIds, OtherValuesAndOtherCallersKeepTheGamesAnswer) {
  const uint64_t runs = Runs(kPictureIdBody);
  EXPECT_EQ(Ask(0x1234), kGameAnswer);
  EXPECT_EQ(Ask(0x7A7D), kGameAnswer);
  W32(mods::kCustomSchoolRecordWord, record_);
  W32(record_ + 380, arttest::kAddonStadium);
  EXPECT_EQ(Ask(0x7A7E, 0x829C8714), 0x7A7Eu);
  EXPECT_EQ(Ask(0x7A7F, 0x82001234), 0x7A7Fu);
  EXPECT_EQ(Runs(kPictureIdBody) - runs, 4u);
  EXPECT_EQ(g_queries, 0);
}

TEST_F(PictureIds, StadiumsAnswerTheirPictureWords) {
  const uint32_t ids = mods::BuildAddonStadiumIds();
  ASSERT_NE(ids, 0u);
  ASSERT_EQ(mods::AddonStadiums().size(), 2u);
  // The school's own choice of an addon stadium id.
  EXPECT_EQ(AskStadium(0, {arttest::kAddonStadium}), arttest::kAddonPicture);
  EXPECT_EQ(AskStadium(2, {0, 0, arttest::kSecondAddonStadium}), arttest::kSecondAddonPicture);
  // A word of 4 or more reaching into the addon ids (as the settings page
  // sets it), and one past the last addon id, which reads +380.
  const uint32_t second = (ids + 4 - (record_ + 380)) / 4;
  EXPECT_EQ(AskStadium(second, {20}), arttest::kSecondAddonPicture);
  EXPECT_EQ(g_queries, 0);
  EXPECT_EQ(AskStadium(second + 1, {20}), 77u);
}

TEST_F(PictureIds, UnknownStadiumsAskTheStadiumTableOnceAndAreCached) {
  EXPECT_EQ(AskStadium(1, {0, 4242}), mods::kNoStadiumPicture);
  EXPECT_EQ(AskStadium(1, {0, 4242}), mods::kNoStadiumPicture);
  EXPECT_EQ(g_queries, 1);
  EXPECT_EQ(AskStadium(0, {20}), 77u);
  EXPECT_EQ(g_queries, 2);
  // Without a record: the last answer.
  W32(mods::kCustomSchoolRecordWord, 0);
  EXPECT_EQ(Ask(0x7A7E), 77u);
  EXPECT_EQ(g_queries, 2);
}

TEST(StadiumIdWords, ChoicesReachTheSchoolsIdsOrTheAddonIds) {
  const uint32_t record = 0x40001000, ids = 0x40200000;
  EXPECT_EQ(mods::StadiumIdWordOf(record, 0, ids, 2), record + 380);
  EXPECT_EQ(mods::StadiumIdWordOf(record, 3, ids, 2), record + 392);
  const uint32_t k = (ids - (record + 380)) / 4;
  EXPECT_EQ(mods::StadiumIdWordOf(record, k, ids, 2), ids);
  EXPECT_EQ(mods::StadiumIdWordOf(record, k + 1, ids, 2), ids + 4);
  EXPECT_EQ(mods::StadiumIdWordOf(record, k + 2, ids, 2), record + 380);
  // Ids below the record: the word index wraps as the game's does.
  const uint32_t low_ids = 0x30000000;
  const uint32_t wrap = (low_ids - (record + 380)) / 4;
  EXPECT_EQ(mods::StadiumIdWordOf(record, wrap, low_ids, 2), low_ids);
  EXPECT_EQ(mods::StadiumIdWordOf(record, 5, low_ids, 0), record + 380);
}

}  // namespace
