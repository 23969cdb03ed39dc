// The CHAMP team through its hooks, with builder-made 'MTSH', 'GPSH' and
// 'AGLP' tables in the stand-in game's table-database engine: the playoff
// place and the demotion of other CHAMP schools, the id swap, the re-run
// wins, the matchup mark, and the opponent roster made to a wanted strength.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "mods/champ/champ_queries.h"
#include "mods/champ/champ_state.h"
#include "mods/school_names/long_school_names.h"
#include "mods/star_glyph/star_glyph_drawn.h"
#include "mods/tdb/tdb_layout.h"
#include "runtime/binding/host_table.h"
#include "runtime/memory/guest_memory.h"
#include "tests/standin_game/standin_layout.h"
#include "tests/support/guest_scratch.h"
#include "tests/support/log_capture.h"
#include "tests/support/standin_in_process.h"
#include "tests/support/tdb_builder.h"
#include "tests/support/truetype_builder.h"

namespace hooks {
void MatchupTextScopeHook(PPCContext&, uint8_t*);
void ChampWinHook(PPCContext&, uint8_t*);
void ChampSwapHook(PPCContext&, uint8_t*);
void ChampPlayoffHook(PPCContext&, uint8_t*);
void MatchupTeamNameHook(PPCContext&, uint8_t*);
void OpponentStrengthHook(PPCContext&, uint8_t*);
void StarGlyphHook(PPCContext&, uint8_t*);
}  // namespace hooks

namespace {

using tdb::Tag;

// Borrowed from the running fixture, so that plain functions such as the roster fake can add
// players. It is valid only while a Champ test runs.
testkit::TdbBuilder* g_builder = nullptr;
uint32_t g_players = 0;
// The next free row of the player table, which SetUp puts back to 0 along with the new table.
uint16_t g_player_rows = 0;

// A player of `team` with every rating field (and the overall, the last of
// them) at `rating`.
void AddPlayer(uint32_t id, uint32_t team, uint32_t position, uint32_t rating) {
  // The old count is the new player's row: the first player gets row 0 and leaves one row in use.
  const uint16_t row = g_player_rows++;
  g_builder->SetRowsInUse(g_players, g_player_rows);
  g_builder->SetField(g_players, row, Tag("DIGP"), id);
  g_builder->SetField(g_players, row, Tag("DIGT"), team);
  g_builder->SetField(g_players, row, Tag("SOPP"), position);
  for (int f = 0; f < mods::kRatingFields; ++f) {
    g_builder->SetField(g_players, row, mods::RatingFieldTag(f), rating);
  }
}

class Champ : public ::testing::Test {
 protected:
  void SetUp() override {
    standin_ = testkit::BindStandinInProcess();
    ASSERT_NE(standin_, nullptr);
    standin_->use_tdb_engine(1);
    standin_->TdbErrors();
    builder_ = std::make_unique<testkit::TdbBuilder>(GuestBase(), standin::kTdbRegionAddress,
                                                     standin::kTdbRegionSize);
    g_builder = builder_.get();
    const uint32_t db = builder_->AddDatabase(Tag("ELAC"));
    // Offsets and widths are in bits: the names take 30 and 20 bytes, and the last field ends at
    // bit 440 of the 448 in a 56-byte row.
    schools_ = builder_->AddTable(db, {Tag("MTSH"), 56, 16, 16, 0,
                                       {{Tag("ITSH"), 0, 8}, {Tag("KNRT"), 8, 32},
                                        {Tag("CTSH"), 40, 240}, {Tag("CNMT"), 280, 160}}});
    // Row number and school id are the same, which SetStrength and Strength rely on when they use
    // the school as the row.
    for (uint32_t s = 0; s < 16; ++s) builder_->SetField(schools_, s, Tag("ITSH"), s);
    games_ = builder_->AddTable(db, {Tag("GPSH"), 4, 32, 0, 0,
                                     {{Tag("IPSH"), 0, 8}, {Tag("HPSH"), 8, 8}, {Tag("APSH"), 16, 8}}});
    testkit::TdbTableShape players{Tag("AGLP"), 52, 96, 0, 0,
                                   {{Tag("DIGP"), 0, 16}, {Tag("DIGT"), 16, 16}, {Tag("SOPP"), 32, 8}}};
    // Rating f lies at bit 40 + 8 f; the last, f = 44, ends at bit 400 and fits the 52-byte row.
    for (int f = 0; f < mods::kRatingFields; ++f) players.fields.push_back({mods::RatingFieldTag(f), 40u + 8 * f, 8});
    g_players = builder_->AddTable(db, players);
    g_player_rows = 0;
    ctx_ = testkit::MakeGuestContext();
  }
  void TearDown() override {
    if (!standin_) return;
    for (int n : {4, 13, 15, 16, 63, 75}) standin_->set_body(n, nullptr);
    // Catches a query that the engine refused even where the hook's default answer happened to
    // match the expected value.
    EXPECT_EQ(standin_->TdbErrors(), "") << "the engine reported errors";
  }
  void Schedule(uint32_t game, uint32_t home, uint32_t away) {
    // The count grows before the fields are set, so the row written is already in use.
    builder_->SetRowsInUse(games_, static_cast<uint16_t>(game_rows_ + 1));
    builder_->SetField(games_, game_rows_, Tag("IPSH"), game);
    builder_->SetField(games_, game_rows_, Tag("HPSH"), home);
    builder_->SetField(games_, game_rows_, Tag("APSH"), away);
    ++game_rows_;
  }
  void SetStrength(uint32_t school, uint32_t word) { builder_->SetField(schools_, school, Tag("KNRT"), word); }
  uint32_t Strength(uint32_t school) { return builder_->GetField(schools_, school, Tag("KNRT")); }

  const testkit::StandinInProcess* standin_ = nullptr;
  std::unique_ptr<testkit::TdbBuilder> builder_;
  uint32_t schools_ = 0, games_ = 0;
  uint32_t game_rows_ = 0;
  alignas(64) PPCContext ctx_{};
};

// What the playoff set-up's body saw, and what the swap's body got.
uint32_t g_champ_seen = 0, g_place_seen = 0;
uint64_t g_swapped[2] = {};
// The swap is tried from inside the set-up's body because the two ids are set only during that
// call. It works on a copy, which leaves the outer call's registers alone.
void PlayoffBody(PPCContext& ctx, uint8_t* base) {
  g_champ_seen = mods::ChampSchool;
  g_place_seen = mods::ChampPlayoffId;
  alignas(64) PPCContext swap = ctx;
  swap.r6 = g_champ_seen;
  swap.r7 = g_place_seen;
  hooks::ChampSwapHook(swap, base);
}
// Runs after the hook has changed the registers, so it records what the game's own code would get.
void SwapBody(PPCContext& ctx, uint8_t*) {
  g_swapped[0] = ctx.r6;
  g_swapped[1] = ctx.r7;
}

// Schools 3, 9 and 12 are CHAMP and have a game, and the lowest id is kept. School 1 comes earlier
// but has no game, so the search passes it by; it is still demoted.
TEST_F(Champ, OneChampSchoolPlaysThePlayoffsAndTheOthersBecomeGreat) {
  SetStrength(3, mods::EncodeStrength(4, 1));
  SetStrength(9, mods::EncodeStrength(2, 4) | 0x0B000000);  // helmet style 11
  SetStrength(12, mods::EncodeStrength(4, 4));                // not scheduled
  Schedule(12, 3, 5);
  Schedule(13, 2, 9);
  Schedule(14, 12, 0);
  SetStrength(1, mods::EncodeStrength(4, 0));  // CHAMP but never scheduled
  standin_->set_body(16, &PlayoffBody);
  standin_->set_body(15, &SwapBody);
  testkit::LogCapture log;
  hooks::ChampPlayoffHook(ctx_, GuestBase());
  EXPECT_EQ(g_champ_seen, 3u);
  EXPECT_EQ(g_place_seen, 7u);  // (3 & 7) + 4
  // The body passed 3 and 7, and each was replaced by the other.
  EXPECT_EQ(g_swapped[0], 7u);
  EXPECT_EQ(g_swapped[1], 3u);
  EXPECT_EQ(mods::ChampSchool, 0u);
  EXPECT_EQ(mods::ChampPlayoffId, 0u);
  EXPECT_EQ(Strength(3), mods::EncodeStrength(4, 1));
  // Only the 4 is lowered: offence 2 stays, and so do the helmet bits.
  EXPECT_EQ(Strength(9), mods::EncodeStrength(2, 3) | 0x0B000000u);
  EXPECT_EQ(Strength(12), mods::EncodeStrength(3, 3));
  EXPECT_EQ(Strength(1), mods::EncodeStrength(3, 0));
  EXPECT_EQ(log.Count("game mods: the CHAMP team, school 3, plays the playoffs as 7"), 1u);
}

TEST_F(Champ, ASchoolOf4To11PlaysAsItselfAndNothingIsSwapped) {
  SetStrength(6, mods::EncodeStrength(1, 4));
  Schedule(20, 8, 6);
  standin_->set_body(16, &PlayoffBody);
  standin_->set_body(15, &SwapBody);
  hooks::ChampPlayoffHook(ctx_, GuestBase());
  EXPECT_EQ(g_champ_seen, 6u);
  EXPECT_EQ(g_place_seen, 6u);
  EXPECT_EQ(g_swapped[0], 6u);
  EXPECT_EQ(g_swapped[1], 6u);
  // Outside the set-up nothing is swapped either.
  alignas(64) PPCContext swap = ctx_;
  // Both ids are 0 again by now, so the hook finds them equal and passes 6 and 9 through.
  swap.r6 = 6, swap.r7 = 9;
  hooks::ChampSwapHook(swap, GuestBase());
  EXPECT_EQ(g_swapped[0], 6u);
  EXPECT_EQ(g_swapped[1], 9u);
}

// A game body answering a given sequence of results, checking that each run
// starts from the context the first one had.
std::vector<uint32_t> g_results;
size_t g_runs = 0;
bool g_context_kept = true;
alignas(64) PPCContext g_first_context;
// The first run stores its context and later runs must match its first 2640 bytes, the part the
// hook puts back. The answers are taken in order and the last one repeats, so {1} is a side that
// never wins.
void ResultBody(PPCContext& ctx, uint8_t*) {
  if (g_runs == 0) g_first_context = ctx;
  g_context_kept &= std::memcmp(&ctx, &g_first_context, 2640) == 0;
  ctx.r3 = g_results[std::min(g_runs, g_results.size() - 1)];
  // Without these changes a hook that failed to restore the context could still pass the
  // comparison.
  ctx.r5 = 0xDEAD;  // the body may change any register
  ctx.f[1] = 1.5;
  ++g_runs;
}

TEST_F(Champ, PlayoffGamesOfTheChampTeamAreRunUntilItWins) {
  SetStrength(3, mods::EncodeStrength(4, 1));
  Schedule(14, 3, 5);   // CHAMP at home: wants 0
  Schedule(16, 5, 3);   // CHAMP away: wants 1
  Schedule(17, 0, 3);   // against the player's school
  Schedule(18, 5, 6);   // no CHAMP
  Schedule(11, 3, 5);   // not a playoff game
  standin_->set_body(13, &ResultBody);
  // The run count includes the first run: {1, 1, 1, 0} for a wanted 0 is one loss, two lost reruns
  // and a won one, 4 in all. Games 17, 18 and 11 leave the hook after a single run, whatever its
  // result.
  struct Case {
    uint32_t game;
    std::vector<uint32_t> results;
    size_t runs;
    uint32_t final_result;
  } cases[] = {
      {14, {1, 1, 1, 0}, 4, 0}, {16, {0, 0, 1}, 3, 1}, {14, {0}, 1, 0},
      {17, {0}, 1, 0},          {18, {1}, 1, 1},       {11, {1}, 1, 1},
      {14, {1}, 1001, 1},  // gives up after 1000 more runs
  };
  for (const Case& c : cases) {
    g_results = c.results;
    g_runs = 0;
    g_context_kept = true;
    alignas(64) PPCContext ctx = ctx_;
    ctx.r4 = c.game;
    // Differs from the 0xDEAD the body leaves, so a register that was not restored shows.
    ctx.r5 = 0x5555;
    testkit::LogCapture log;
    hooks::ChampWinHook(ctx, GuestBase());
    EXPECT_EQ(g_runs, c.runs) << "game " << c.game;
    EXPECT_EQ(static_cast<uint32_t>(ctx.r3), c.final_result) << "game " << c.game;
    EXPECT_TRUE(g_context_kept) << "game " << c.game;
    // The line is written after the rerun loop, also when the first run was won or the hook gave
    // up. That is why game 14 logs in each of its cases, while games 17, 18 and 11 return before
    // it.
    EXPECT_EQ(log.Count("game mods: the CHAMP team wins playoff game"), c.runs > 1 || c.game == 14 ? 1u : 0u)
        << "game " << c.game;
  }
}

// The matchup text the game's body got.
std::string g_matchup;
void MatchupBody(PPCContext& ctx, uint8_t*) { g_matchup = testkit::ReadGuestCString(static_cast<uint32_t>(ctx.r3)); }
uint32_t g_matchup_text = 0;
// Stands for the game's code that asks for a team name while the scope is open. The return address
// lies above 0x82C70000, which keeps the long-name substitution out of these texts.
void ScopeBody(PPCContext& ctx, uint8_t* base) {
  alignas(64) PPCContext inner = ctx;
  inner.r3 = g_matchup_text;
  inner.lr = 0x82D00000;
  hooks::MatchupTeamNameHook(inner, base);
}

// The mark needs four things at once: the open scope, an "at " or "vs " prefix, the CHAMP school's
// name at the front and its nickname at the end. Each unmarked case below lacks one of them.
TEST_F(Champ, MatchupTextsMarkTheChampTeamInsideTheScope) {
  SetStrength(5, mods::EncodeStrength(4, 2));
  Schedule(15, 5, 7);
  builder_->SetText(schools_, 5, Tag("CTSH"), "Lakeview Central");
  builder_->SetText(schools_, 5, Tag("CNMT"), "Tigers");
  standin_->set_body(63, &MatchupBody);
  standin_->set_body(4, &ScopeBody);
  const auto in_scope = [&](const std::string& text) {
    g_matchup_text = testkit::GuestCString(text);
    // Cleared so that a body that was not reached cannot pass with the text of the call before.
    g_matchup.clear();
    hooks::MatchupTextScopeHook(ctx_, GuestBase());
    return g_matchup;
  };
  // The flag is process-wide, so a font with a star loaded earlier in the same process would make
  // the "*" cases fail.
  ASSERT_FALSE(mods::StarGlyphDrawn()) << "this test runs before any font has its star";
  EXPECT_EQ(in_scope("vs Lakeview Central Tigers"), "vs * Lakeview Central Tigers");
  // The comparison ignores case, but the new text keeps the letters as they came.
  EXPECT_EQ(in_scope("at LAKEVIEW CENTRAL tigers"), "at * LAKEVIEW CENTRAL tigers");
  EXPECT_EQ(in_scope("vs Lakeview Central Owls"), "vs Lakeview Central Owls") << "another nickname";
  EXPECT_EQ(in_scope("vs Hillcrest Tigers"), "vs Hillcrest Tigers") << "another name";
  EXPECT_EQ(in_scope("Lakeview Central Tigers"), "Lakeview Central Tigers") << "no at or vs";
  // Outside the scope the text is left alone.
  alignas(64) PPCContext outside = ctx_;
  outside.r3 = testkit::GuestCString("vs Lakeview Central Tigers");
  outside.lr = 0x82D00000;
  hooks::MatchupTeamNameHook(outside, GuestBase());
  EXPECT_EQ(g_matchup, "vs Lakeview Central Tigers");
  // Once a font has its star, the mark is code 164 in UTF-8.
  testkit::TtFontShape shape;
  shape.slot_lengths = {12, 20, 56};
  // Each segment holds one code and adds its delta to get the glyph: 72 gives glyph 1, and 164 +
  // (2 - 164) gives glyph 2.
  shape.cmap = {testkit::TtSubtable{3, 1, 4, {testkit::TtSegment{72, 72, int16_t(1 - 72)},
                                              testkit::TtSegment{164, 164, int16_t(2 - 164)}}}};
  const std::vector<uint8_t> font = testkit::BuildTrueTypeFont(shape).bytes;
  alignas(64) PPCContext load = ctx_;
  // The hook gets the font's guest address in r4 and its size in r5.
  load.r4 = testkit::GuestScratch(static_cast<uint32_t>(font.size()));
  load.r5 = font.size();
  std::memcpy(GuestToHost(static_cast<uint32_t>(load.r4)), font.data(), font.size());
  hooks::StarGlyphHook(load, GuestBase());
  ASSERT_TRUE(mods::StarGlyphDrawn());
  EXPECT_EQ(in_scope("vs Lakeview Central Tigers"), "vs \xC2\xA4 Lakeview Central Tigers");
}

TEST_F(Champ, MatchupTextsOfEarlierCallersGetWholeLongNames) {
  mods::RememberLongSchoolName("Riverbend Technical Academy East");
  standin_->set_body(63, &MatchupBody);
  // The limit is exclusive: a return address of exactly 0x82C70000 keeps the cut name. No scope is
  // open here, so the substitution alone can change the text.
  for (auto [lr, want] : {std::pair{0x82100000u, "vs Riverbend Technical Academy East"},
                          std::pair{0x82C70000u, "vs Riverbend Technical Acad"}}) {
    alignas(64) PPCContext call = ctx_;
    call.r3 = testkit::GuestCString("vs Riverbend Technical Acad");
    call.lr = lr;
    hooks::MatchupTeamNameHook(call, GuestBase());
    EXPECT_EQ(g_matchup, want) << std::hex << lr;
  }
}

TEST_F(Champ, TheOpponentRosterTakesTheWantedDefenceAndChampSidesAreRaised) {
  // Team 612 is level 1's roster ({0, 1}); wanted: CHAMP offence, Good
  // defence, whose roster is team 611 + DefenceLevels[2] = 615.
  mods::GameOpponentStrength = mods::EncodeStrength(4, 2);
  // Player ids follow from the team as 70 t + n, so team 612 starts at 42840 and team 615 at
  // 43050.
  const uint32_t t = 612, s = 615;
  AddPlayer(70 * t + 0, t, 0, 80);    // offence: raised
  AddPlayer(70 * t + 1, t, 19, 49);   // offence, 49: stays
  AddPlayer(70 * t + 2, t, 10, 55);   // three of position 10 take the source's two
  AddPlayer(70 * t + 3, t, 10, 45);
  AddPlayer(70 * t + 4, t, 10, 50);
  AddPlayer(70 * t + 5, t, 12, 40);   // the source has no position 12: stays
  // The source roster exists only once the hook has this function called with kind 7 for a team.
  // The plus sign turns the lambda into a plain function pointer, which is why it captures nothing
  // and reaches the table through the globals.
  testkit::PlaceGuestFake(0x830E4BA8, +[](PPCContext& ctx, uint8_t*) {
    const uint32_t team = static_cast<uint32_t>(ctx.r3);
    if (ctx.r4 != 7) return;
    AddPlayer(70 * team + 0, team, 10, 60);
    AddPlayer(70 * team + 1, team, 10, 70);
    AddPlayer(70 * team + 2, team, 11, 90);
  });
  alignas(64) PPCContext ctx = ctx_;
  ctx.r3 = t;
  ctx.r4 = 7;
  ctx.lr = 0x830FC750;
  testkit::LogCapture log;
  hooks::OpponentStrengthHook(ctx, GuestBase());
  // Reads through a copy of the context, so checking a field leaves the fixture's own unchanged.
  const auto field = [&](uint32_t id, const char* tag) {
    PPCContext c = ctx_;
    return mods::ReadPlayerField(c, id, Tag({tag[0], tag[1], tag[2], tag[3], 0}));
  };
  EXPECT_EQ(field(70 * t + 0, "RVOP"), 90);
  EXPECT_EQ(field(70 * t + 0, "RTSP"), 90);
  EXPECT_EQ(field(70 * t + 1, "RVOP"), 49);
  // By overall the team's players of position 10 stand 55, 50, 45, which are ids +2, +4 and +3,
  // against the source's 70 and 60. Checking SLER and IGAP as well shows that other ratings are
  // taken over along with the overall.
  EXPECT_EQ(field(70 * t + 2, "RVOP"), 70);  // the best takes the best
  EXPECT_EQ(field(70 * t + 2, "SLER"), 70);
  EXPECT_EQ(field(70 * t + 4, "RVOP"), 60);  // the second the second
  EXPECT_EQ(field(70 * t + 3, "IGAP"), 60);  // the third the last
  EXPECT_EQ(field(70 * t + 5, "RVOP"), 40);
  EXPECT_EQ(field(70 * s + 0, "SOPP"), -1) << "the source roster is deleted";
  EXPECT_EQ(field(70 * s + 2, "SOPP"), -1);
  // Best 11: offence (90 + 49) / 2, defence (70 + 60 + 60 + 40) / 4.
  EXPECT_EQ(log.Count("game mods: opponent of strength 4/2 from team 612, the best 11 average 69/57"), 1u);
  // Another caller, kind or team: only the game's body.
  for (auto [team, kind, lr] : {std::tuple{612u, 6u, 0x830FC750u}, {620u, 7u, 0x830FC750u}, {612u, 7u, 0x830FC754u}}) {
    // Each triple changes one value of the call that worked: the kind, the team, or the return
    // address by 4.
    alignas(64) PPCContext other = ctx_;
    other.r3 = team, other.r4 = kind, other.lr = lr;
    testkit::LogCapture quiet;
    hooks::OpponentStrengthHook(other, GuestBase());
    EXPECT_EQ(quiet.Count("game mods: opponent"), 0u);
    EXPECT_EQ(other.r3, standin::kBodyAnswer + 75);
  }
  // The word is process-wide and would otherwise carry over into later tests.
  mods::GameOpponentStrength = 0;
}

TEST_F(Champ, EachHookSitsInItsSlot) {
  const struct {
    size_t slot;
    PPCFunc* hook;
  } rows[] = {{311, &hooks::MatchupTextScopeHook}, {320, &hooks::ChampWinHook}, {322, &hooks::ChampSwapHook},
              {323, &hooks::ChampPlayoffHook},     {372, &hooks::MatchupTeamNameHook},
              {384, &hooks::OpponentStrengthHook}};
  // The other tests call the hooks by name, so only this one notices a hook that is bound to the
  // wrong slot.
  for (const auto& r : rows) EXPECT_EQ(HostTable()[r.slot], reinterpret_cast<const void*>(r.hook)) << r.slot;
}

}  // namespace
