// The team logo hooks with stand-in game bodies: 379 answers the map's
// picture for the logo field only, 494 shows 6 to the game's body while the
// page's logo items have the focus, 496 goes to the logo texture only for a
// midfield logo with a picture.
#include <gtest/gtest.h>

#include "mods/school_page/school_page_guest.h"
#include "mods/team_logos/logo_pictures.h"
#include "tests/support/hook_slots.h"

namespace {

using testkit::R32;
using testkit::W32;

constexpr uint32_t kLogoTag = 0x4C474C54, kGameLogo = 0x3333;

void SetTeamLogo(uint32_t team, uint32_t picture, uint8_t midfield) {
  std::lock_guard<std::mutex> hold(mods::TeamLogoMapMutex());
  mods::TeamLogoMap()[team] = {picture, midfield};
}
void ClearTeamLogos() {
  std::lock_guard<std::mutex> hold(mods::TeamLogoMapMutex());
  mods::TeamLogoMap().clear();
}

// The game's field read: the result word gets the game's value.
void GameFieldRead(PPCContext& ctx, uint8_t*) {
  if (ctx.r4 != 0) W32(static_cast<uint32_t>(ctx.r4), kGameLogo);
  ctx.r3 = 0;
}

uint32_t g_seen_element = 0;
void GameLogoElement(PPCContext& ctx, uint8_t*) {
  g_seen_element = R32(static_cast<uint32_t>(ctx.r4) + 816);
  ctx.r3 = 0x44;
}

uint64_t g_texture_args[4] = {};
void GameLogoTexture(PPCContext& ctx, uint8_t*) {
  g_texture_args[0] = ctx.r3, g_texture_args[1] = ctx.r4, g_texture_args[2] = ctx.r5, g_texture_args[3] = ctx.r6;
  ctx.r3 = 0x7777;
}
void GameMidfield(PPCContext& ctx, uint8_t*) { ctx.r3 = 0x6666; }

class TeamLogoHooks : public testkit::HookSlots {
 protected:
  void SetUp() override {
    HookSlots::SetUp();
    SetBody(70, &GameFieldRead);
    SetBody(185, &GameLogoElement);
    SetBody(21, &GameLogoTexture);
    SetBody(187, &GameMidfield);
    testkit::CommitGlobal(mods::kCustomSchoolRecordWord);
    testkit::CommitGlobal(0x832FABCC);
    ClearTeamLogos();
  }
  void TearDown() override {
    ClearTeamLogos();
    W32(mods::kCustomSchoolRecordWord, 0);
    W32(0x832FABCC, 0);
    mods::PageState().current_setting = 0;
    HookSlots::TearDown();
  }
  uint64_t CallFrom(size_t slot, uint32_t lr, uint64_t r3, uint64_t r4 = 0, uint64_t r5 = 0) {
    ctx_.r3 = r3, ctx_.r4 = r4, ctx_.r5 = r5, ctx_.lr = lr;
    reinterpret_cast<PPCFunc*>(const_cast<void*>(HostTable()[slot]))(ctx_, GuestBase());
    return ctx_.r3;
  }
};

TEST_F(TeamLogoHooks, TheLogoFieldOfAMappedTeamReadsItsPicture) {
  const uint32_t word = testkit::GuestScratch(4);
  SetTeamLogo(12, 405, 0);
  const struct {
    uint32_t tag, result, team, want;
  } cases[] = {{kLogoTag, word, 12, 405},         // mapped team
               {kLogoTag, word, 13, kGameLogo},   // no entry
               {0x4C474C55, word, 12, kGameLogo}, // another field
               {kLogoTag, 0, 12, 0}};             // no result word
  for (const auto& c : cases) {
    W32(word, 0);
    EXPECT_EQ(Call(379, c.tag, c.result, c.team), 0u);  // the game's r3 stands
    if (c.result != 0) EXPECT_EQ(R32(word), c.want) << c.tag << " " << c.team;
  }
}

TEST_F(TeamLogoHooks, TheLogoElementReadsSixAroundTheBodyOnTheLogoItems) {
  const uint32_t element = testkit::GuestScratch(1024);
  W32(element + 816, 2);
  const struct {
    bool record;
    uint32_t setting, seen;
  } cases[] = {{true, 16, 6}, {true, 17, 6}, {true, 18, 2}, {false, 16, 2}};
  for (const auto& c : cases) {
    W32(mods::kCustomSchoolRecordWord, c.record ? testkit::GuestScratch(16) : 0);
    mods::PageState().current_setting = c.setting;
    EXPECT_EQ(Call(494, 0, element), 0x44u);
    EXPECT_EQ(g_seen_element, c.seen) << c.setting;
    EXPECT_EQ(R32(element + 816), 2u);  // put back
  }
}

TEST_F(TeamLogoHooks, MidfieldLogosGoToTheLogoTexture) {
  W32(0x832FABCC, 0x40000100);
  W32(static_cast<uint32_t>(ctx_.r1) + 168, 21);
  SetTeamLogo(21, 125, 1);
  EXPECT_EQ(CallFrom(496, 0x825291E8, 0x5000), 0x7777u);
  EXPECT_EQ(g_texture_args[0], 0x5000u);
  EXPECT_EQ(g_texture_args[1], 0x40000100u);
  EXPECT_EQ(g_texture_args[2], 0u);
  EXPECT_EQ(g_texture_args[3], 125u);

  // Without the midfield flag, without a picture, for an unmapped team,
  // from another caller or without the owner: the game's body.
  const uint64_t texture_runs = Runs(21);
  SetTeamLogo(21, 125, 0);
  EXPECT_EQ(CallFrom(496, 0x825291E8, 0x5000), 0x6666u);
  SetTeamLogo(21, 0, 1);
  EXPECT_EQ(CallFrom(496, 0x825291E8, 0x5000), 0x6666u);
  SetTeamLogo(21, 125, 1);
  EXPECT_EQ(CallFrom(496, 0x825291E4, 0x5000), 0x6666u);
  W32(static_cast<uint32_t>(ctx_.r1) + 168, 22);
  EXPECT_EQ(CallFrom(496, 0x825291E8, 0x5000), 0x6666u);
  W32(static_cast<uint32_t>(ctx_.r1) + 168, 21);
  W32(0x832FABCC, 0);
  EXPECT_EQ(CallFrom(496, 0x825291E8, 0x5000), 0x6666u);
  EXPECT_EQ(Runs(21), texture_runs);
}

}  // namespace
