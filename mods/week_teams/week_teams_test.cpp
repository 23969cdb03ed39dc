// The week's teams through their hooks, with builder-made career tables in
// the stand-in game's table engine, a career object behind the career word
// and recorded fakes at the game functions the refresh calls. The fakes use
// deep frames (they overwrite 2 KB of stack below their r1), as the game's
// own functions may; the fake week set-up calls the hooked school name
// function from the return address the game's set-up has.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "mods/champ/champ_state.h"
#include "mods/school_names/long_school_names.h"
#include "mods/school_page/school_page_guest.h"
#include "mods/team_logos/logo_pictures.h"
#include "tests/support/school_tables.h"
#include "mods/week_teams/refresh_week_teams.h"
#include "mods/week_teams/week_ids.h"
#include "runtime/memory/guest_bytes.h"
#include "runtime/memory/guest_memory.h"
#include "tests/support/guest_scratch.h"
#include "tests/support/log_capture.h"
#include "tests/support/standin_in_process.h"

namespace hooks {
void GameStartHook(PPCContext&, uint8_t*);
void SchoolNameHook324(PPCContext&, uint8_t*);
void CustomInitialHook(PPCContext&, uint8_t*);
void LogoPictureHook(PPCContext&, uint8_t*);
void GameHook316(PPCContext&, uint8_t*);
void GameHook318(PPCContext&, uint8_t*);
}  // namespace hooks

namespace {

// The address of a text of the game's; TextObject reads g_home_text in its place.
constexpr uint32_t kGameText = 0x820017CE;

// One recorded call: its arguments on entry, cut to 32 bits. Only TextObject and JerseyBody fill
// the text.
struct Call {
  uint32_t address;
  uint32_t r3, r4, r5, r6;
  std::string text;
};
std::vector<Call> g_calls;
// What WeekSetUp passes to the school name hook; a school below 0 makes it skip that call.
int32_t g_week_school = -1, g_week_team = -1;
uint32_t g_home_text = 0;

// A deep frame of the game's: 2 KB below r1 overwritten.
void DeepFrame(const PPCContext& ctx) {
  const uint32_t r1 = static_cast<uint32_t>(ctx.r1);
  // Whatever a caller left in the 2 KB under its r1 is gone after this, so text or objects kept
  // there without lowering r1 first turn into 0xEE bytes.
  std::memset(GuestToHost(r1 - 2048), 0xEE, 2048);
}
Call Record(uint32_t address, const PPCContext& ctx) {
  return {address, static_cast<uint32_t>(ctx.r3), static_cast<uint32_t>(ctx.r4), static_cast<uint32_t>(ctx.r5),
          static_cast<uint32_t>(ctx.r6), {}};
}
// The first word of a text object is the address of its text.
std::string ObjectText(uint32_t object) {
  return testkit::ReadGuestCString(LoadBE32(GuestToHost(object)));
}

void WeekSetUp(PPCContext& ctx, uint8_t* base) {
  g_calls.push_back(Record(0x82391A38, ctx));
  DeepFrame(ctx);
  if (g_week_school < 0) return;
  // The nested call works on a copy with r1 lowered by 256, so neither its registers nor its
  // return address reach the caller's context.
  alignas(64) PPCContext call = ctx;
  call.r1 -= 256;
  // The hook knows the set-up by this return address; called from another one, it leaves the
  // stored ids alone.
  call.lr = 0x82391CD8;
  call.r4 = static_cast<uint32_t>(g_week_school);
  call.r5 = static_cast<uint32_t>(g_week_team);
  hooks::SchoolNameHook324(call, base);
}
// A fake isn't told at which address it was called, so each address gets its own instance.
template <uint32_t kAddress>
void Plain(PPCContext& ctx, uint8_t*) {
  g_calls.push_back(Record(kAddress, ctx));
  DeepFrame(ctx);
}
// The game's text-object constructor: the object around the text.
void TextObject(PPCContext& ctx, uint8_t*) {
  Call c = Record(0x822596F8, ctx);
  const uint32_t text = c.r4 == kGameText ? g_home_text : c.r4;
  // Read before DeepFrame runs, since the text may itself lie below r1.
  c.text = testkit::ReadGuestCString(text);
  g_calls.push_back(c);
  const uint32_t length = static_cast<uint32_t>(c.text.size());
  // The object's three words are the text's start, its end and start + 1: for "HOME" at t they are
  // t, t + 4 and t + 1.
  StoreBE32(GuestToHost(c.r3), text);
  StoreBE32(GuestToHost(c.r3 + 4), text + length);
  StoreBE32(GuestToHost(c.r3 + 8), text + 1);
  DeepFrame(ctx);
}
// The jersey-text function and the look set-up reach their hooks, as the
// game's function table has them.
void JerseyThroughHook(PPCContext& ctx, uint8_t* base) { hooks::CustomInitialHook(ctx, base); }
void LookThroughHook(PPCContext& ctx, uint8_t* base) { hooks::LogoPictureHook(ctx, base); }
// Where the jersey hook ends up. The text is copied at the moment of the call, so a test sees it
// just as the hook handed it over.
void JerseyBody(PPCContext& ctx, uint8_t*) {
  Call c = Record(0x8237F958, ctx);
  c.text = ObjectText(c.r4);
  g_calls.push_back(c);
  DeepFrame(ctx);
}
void LookBody(PPCContext& ctx, uint8_t*) {
  g_calls.push_back(Record(0x8235FBA8, ctx));
  DeepFrame(ctx);
}
uint64_t g_body_r3 = 0;
// The answer 0x1234 has two different bytes, so a result cut to its low byte shows as 0x34.
void AnyBody(PPCContext& ctx, uint8_t*) {
  g_body_r3 = ctx.r3;
  ctx.r3 = 0x1234;
}

class WeekTeams : public ::testing::Test {
 protected:
  void SetUp() override {
    standin_ = testkit::BindStandinInProcess();
    ASSERT_NE(standin_, nullptr);
    standin_->use_tdb_engine(1);
    standin_->TdbErrors();
    // The fakes and the "HOME" text are placed once for the process. The bodies below are set
    // again for each test, because TearDown takes them away.
    static bool placed = false;
    if (!placed) {
      testkit::PlaceGuestFake(0x82391A38, &WeekSetUp);
      testkit::PlaceGuestFake(0x82376C70, &Plain<0x82376C70>);
      testkit::PlaceGuestFake(0x82376D68, &Plain<0x82376D68>);
      testkit::PlaceGuestFake(0x822596F8, &TextObject);
      testkit::PlaceGuestFake(0x8237F958, &JerseyThroughHook);
      testkit::PlaceGuestFake(0x8235FBA8, &LookThroughHook);
      g_home_text = testkit::GuestCString("HOME");
      placed = true;
    }
    standin_->set_body(14, &JerseyBody);
    standin_->set_body(12, &LookBody);
    tables_.Build();
    tables_.SetText(5, "CTSH", "Riverside Academy of the Arts");
    tables_.SetText(5, "CNMT", "Otters");
    // Differing numbers that the first test can follow: 3 and 7 come back at career + 0x484 and +
    // 0x488, and 2 in r4 of the call to 0x82376D68.
    tables_.Set(5, "PTSH", 3);
    tables_.Set(5, "STSH", 7);
    tables_.Set(5, "UTSH", 2);
    tables_.Set(5, "XTSH", 1);
    tables_.AddUniform(1000, 0, 7);  // the player's school shows logo 7
    // The whole 4 KB page around each word has to be committed before the word can be written.
    ASSERT_TRUE(CommitGuestMemory(mods::kCareerWord & ~0xFFFu, 0x1000));
    ASSERT_TRUE(CommitGuestMemory(mods::kCustomSchoolRecordWord & ~0xFFFu, 0x1000));
    StoreBE32(GuestToHost(mods::kCustomSchoolRecordWord), 0);
    // Large enough for the words at 0x484 and 0x488 that the refresh writes.
    career_ = testkit::GuestScratch(0x500);
    StoreBE32(GuestToHost(mods::kCareerWord), career_);
    {
      // The map outlives a test: an entry for team 900 left by an earlier one would satisfy
      // PlayerLogo without any refresh.
      std::lock_guard<std::mutex> lock(mods::TeamLogoMapMutex());
      mods::TeamLogoMap().clear();
    }
    g_week_school = 5;
    g_week_team = 40;
    g_calls.clear();
    mods::PageState() = {};
    ctx_ = testkit::MakeGuestContext();
    ctx_.r1 -= 0x400;  // room for the caller's frame above r1
  }
  void TearDown() override {
    if (!standin_) return;
    for (int n : {9, 11, 12, 14, 17, 73}) standin_->set_body(n, nullptr);
    StoreBE32(GuestToHost(mods::kCareerWord), 0);
    EXPECT_EQ(standin_->TdbErrors(), "") << "the engine reported errors";
  }
  std::vector<uint32_t> Addresses() const {
    std::vector<uint32_t> a;
    for (const Call& c : g_calls) a.push_back(c.address);
    return a;
  }
  // The first recorded call to the address, or null. The pointer is good only until g_calls grows
  // or is cleared.
  const Call* Find(uint32_t address) const {
    for (const Call& c : g_calls) {
      if (c.address == address) return &c;
    }
    return nullptr;
  }
  // Leaves the picture as it was when the team has no entry. Takes the map's mutex, so a test
  // mustn't hold it when calling this.
  bool PlayerLogo(uint32_t team, uint32_t& picture) {
    std::lock_guard<std::mutex> lock(mods::TeamLogoMapMutex());
    const auto it = mods::TeamLogoMap().find(team);
    if (it == mods::TeamLogoMap().end()) return false;
    picture = it->second.picture;
    return true;
  }

  const testkit::StandinInProcess* standin_ = nullptr;
  testkit::SchoolTables tables_;
  uint32_t career_ = 0;
  alignas(64) PPCContext ctx_{};
};

TEST_F(WeekTeams, TheWeeksSchoolIsDressedAgainFromItsRow) {
  testkit::LogCapture log;
  mods::RefreshWeekTeams(ctx_, "a test");
  // The order counts as well as the set: the career set-up comes first, since the ids for the
  // later calls are stored during it.
  EXPECT_EQ(Addresses(), (std::vector<uint32_t>{0x82391A38, 0x82376C70, 0x82376D68, 0x822596F8, 0x8237F958,
                                                0x8235FBA8}));
  EXPECT_EQ(g_calls[0].r3, career_);
  EXPECT_EQ(g_calls[1].r3, career_ + 4);
  EXPECT_EQ(LoadBE32(GuestToHost(career_ + 0x484)), 3u);
  EXPECT_EQ(LoadBE32(GuestToHost(career_ + 0x488)), 7u);
  const Call& uniform = g_calls[2];
  // r4 is the row's UTSH, followed by the team and then the school.
  EXPECT_EQ(std::vector<uint32_t>({uniform.r3, uniform.r4, uniform.r5, uniform.r6}),
            std::vector<uint32_t>({career_ + 4, 2, 40, 5}));
  // The name arrives whole although every call before it used a deep frame;
  // the jersey function's hook ends it at a blank.
  EXPECT_EQ(g_calls[3].text, "Riverside Academy of the Arts");
  // The name has 29 characters; its blank at position 9 is the last one the hook accepts, the next
  // being at 17.
  EXPECT_EQ(g_calls[4].text, "Riverside");
  EXPECT_EQ(g_calls[4].r3, career_ + 4);
  EXPECT_EQ(g_calls[4].r4, g_calls[3].r3) << "the jersey gets the object the constructor made";
  EXPECT_EQ(g_calls[4].r5, 40u);
  const Call& look = g_calls[5];
  EXPECT_EQ(std::vector<uint32_t>({look.r3, look.r4, look.r5, look.r6}), std::vector<uint32_t>({career_ + 4, 0, 40, 5}));
  uint32_t picture = 0;
  ASSERT_TRUE(PlayerLogo(900, picture)) << "the player's team (school 0's 'DIGT') shows its logo";
  // The team gets an entry even though there is no picture for logo 7.
  EXPECT_EQ(picture, mods::kNoLogoPicture);
  EXPECT_EQ(log.Count("game mods: the week's teams again (a test): school 5 in team 40, the player's team 900"), 1u);
}

TEST_F(WeekTeams, ShowNameChoosesTheJerseyText) {
  // The four letters sit in four separate fields; show name 3 puts them together in this order as
  // WXYZ.
  tables_.Set(5, "RCBT", 'W');
  tables_.Set(5, "GCBT", 'X');
  tables_.Set(5, "BCBT", 'Y');
  tables_.Set(5, "R2BT", 'Z');
  const struct {
    uint32_t show_name;
    bool constructed;
    uint32_t text_address;
    std::string jersey;
  } cases[] = {{0, true, kGameText, "HOME"}, {1, true, 0, "Riverside"}, {2, true, 0, "Otters"}, {3, false, 0, "WXYZ"}};
  for (const auto& c : cases) {
    tables_.Set(5, "XTSH", c.show_name);
    g_calls.clear();
    mods::RefreshWeekTeams(ctx_, "a test");
    const Call* made = Find(0x822596F8);
    // Show name 3 reaches the jersey function without the game's constructor, so no call to it may
    // be recorded.
    ASSERT_EQ(made != nullptr, c.constructed) << c.show_name;
    // A text address of 0 in the table means that the address isn't checked.
    if (made && c.text_address) EXPECT_EQ(made->r4, c.text_address);
    const Call* jersey = Find(0x8237F958);
    ASSERT_NE(jersey, nullptr);
    EXPECT_EQ(jersey->text, c.jersey) << c.show_name;
  }
}

TEST_F(WeekTeams, WithoutCareerSchoolOrTeamLessIsDone) {
  testkit::LogCapture log;
  StoreBE32(GuestToHost(mods::kCareerWord), 0);
  mods::RefreshWeekTeams(ctx_, "a test");
  EXPECT_TRUE(g_calls.empty());
  EXPECT_EQ(log.Count("the week's teams again"), 0u);

  // The set-up doesn't pass its ids: only the player's logo is refreshed.
  StoreBE32(GuestToHost(mods::kCareerWord), career_);
  // The ids last as long as the thread, so after earlier tests that left 5 and 40, the -1 expected
  // below needs the refresh to reset them before the set-up.
  g_week_school = -1;
  mods::RefreshWeekTeams(ctx_, "a test");
  EXPECT_EQ(Addresses(), std::vector<uint32_t>{0x82391A38});
  uint32_t picture = 0;
  EXPECT_TRUE(PlayerLogo(900, picture));
  EXPECT_EQ(log.Count("game mods: the week's teams again (a test): school -1 in team -1, the player's team 900"), 1u);

  // School 0 has no row: its logo is left alone.
  {
    std::lock_guard<std::mutex> lock(mods::TeamLogoMapMutex());
    // The refresh above has just entered team 900. The lock must end with this block, as
    // PlayerLogo takes the same mutex.
    mods::TeamLogoMap().clear();
  }
  // With its ITSH changed, the row no longer answers for school 0.
  tables_.Set(0, "ITSH", 99);
  g_week_school = 5;
  g_calls.clear();
  mods::RefreshWeekTeams(ctx_, "a test");
  // The week's school is still dressed in full; only the player's part drops out.
  EXPECT_EQ(g_calls.size(), 6u);
  EXPECT_FALSE(PlayerLogo(900, picture));
  // 4294967295 is -1 printed as an unsigned 32-bit number.
  EXPECT_EQ(log.Count("game mods: the week's teams again (a test): school 5 in team 40, the player's team 4294967295"),
            1u);
}

TEST_F(WeekTeams, AGameStartHandsTheGameThePlayoffOpponentsStrength) {
  standin_->set_body(73, &AnyBody);
  // Without a career the refresh does nothing, which leaves only the strength to look at.
  StoreBE32(GuestToHost(mods::kCareerWord), 0);
  // Four different bytes each, so that the whole word and its low byte can be told apart.
  tables_.Set(9, "KNRT", 0x01020304);
  tables_.Set(4, "KNRT", 0x0A0B0C0D);
  struct Game {
    uint32_t id, home, away;
  };
  const struct {
    uint32_t week;
    std::vector<Game> games;
    // 0xCAFE0312 is the low word of the caller's own r3: the value expected when the week has no
    // game of school 0 against another school.
    uint32_t strength;
  } cases[] = {
      {12, {{12, 3, 4}, {19, 9, 0}}, 0x01020304},               // the last game of week 12
      {12, {{20, 0, 9}}, 0xCAFE0312},                           // week 13's game
      {15, {{25, 0, 6}, {26, 4, 0}, {27, 0, 7}}, 0x0A0B0C0D},   // only game 26
      {15, {{25, 0, 6}, {27, 0, 7}}, 0xCAFE0312},
      {14, {{24, 3, 4}, {25, 9, 0}}, 0x01020304},               // the second game of week 14
      {13, {{20, 0, 0}}, 0xCAFE0312},                           // against itself
      {14, {{24, 0, 16}, {26, 0, 9}}, 0xCAFE0312},              // 16 is no school; 26 is week 15's
      {5, {{12, 0, 9}}, 0xCAFE0312},                            // a regular-season week
  };
  for (const auto& c : cases) {
    // Games of the case before would otherwise still be found.
    tables_.ClearGames();
    for (const Game& g : c.games) tables_.Schedule(g.id, g.home, g.away);
    // The hook reads the week from the caller's frame, at r1 + 84.
    StoreBE32(GuestToHost(static_cast<uint32_t>(ctx_.r1) + 84), c.week);
    // The set upper half checks that only the low 32 bits are kept as the strength.
    ctx_.r3 = 0xFFFFFFFFCAFE0312ull;
    ctx_.lr = 0x8308E708;
    hooks::GameStartHook(ctx_, GuestBase());
    EXPECT_EQ(mods::GameOpponentStrength.load(), c.strength) << c.week;
    // The game's body gets just the low byte: 4 for 0x01020304, 0x12 for 0xCAFE0312.
    EXPECT_EQ(g_body_r3, c.strength & 0xFF) << c.week;
    EXPECT_EQ(ctx_.r3, 0x1234u);
  }
  // Another caller: the game's body alone.
  mods::GameOpponentStrength = 77;
  ctx_.r3 = 0xCAFE0312;
  ctx_.lr = 0x8308E70C;
  hooks::GameStartHook(ctx_, GuestBase());
  EXPECT_EQ(g_body_r3, 0xCAFE0312u);
  EXPECT_EQ(mods::GameOpponentStrength.load(), 77u);

  // In a career the week's teams are dressed again first.
  testkit::LogCapture log;
  StoreBE32(GuestToHost(mods::kCareerWord), career_);
  ctx_.lr = 0x8308E708;
  hooks::GameStartHook(ctx_, GuestBase());
  EXPECT_EQ(log.Count("game mods: the week's teams again (a game starts): school 5 in team 40"), 1u);
}

TEST_F(WeekTeams, OnlyTheWeekSetUpsNameCallSetsTheWeeksIds) {
  // These are 30 characters; the 31st, the final c, is in G2BT.
  tables_.SetText(7, "CTSH", "Northfield Regional Polytechni");
  tables_.Set(7, "G2BT", 'c');
  // Known ids, so that a call which must not store any can be seen to leave them.
  mods::SetWeekIds(3, 33);
  ctx_.r4 = 7;
  ctx_.r5 = 77;
  ctx_.lr = 0x82391CD0;
  hooks::SchoolNameHook324(ctx_, GuestBase());
  EXPECT_EQ(mods::WeekSchool(), 3);
  EXPECT_EQ(mods::WeekTeam(), 33);
  // The full name is already listed after the first call: collecting it doesn't depend on the
  // return address, as storing the ids does.
  const std::vector<std::string> names = mods::LongSchoolNames();
  EXPECT_NE(std::find(names.begin(), names.end(), "Northfield Regional Polytechnic"), names.end());
  ctx_.lr = 0x82391CD8;
  hooks::SchoolNameHook324(ctx_, GuestBase());
  EXPECT_EQ(mods::WeekSchool(), 7);
  EXPECT_EQ(mods::WeekTeam(), 77);
}

TEST_F(WeekTeams, TwoCallSitesGetNarrowerValues) {
  standin_->set_body(9, &AnyBody);
  standin_->set_body(11, &AnyBody);
  const struct {
    uint32_t lr;
    uint64_t r3;
  } cases316[] = {{0x825D7128, 0x34}, {0x825D711C, 0x34}, {0x825D7120, 0x1234}, {0, 0x1234}};
  // Two return addresses get the low byte 0x34; the one between them and 0 get the body's answer
  // whole.
  for (const auto& c : cases316) {
    ctx_.lr = c.lr;
    hooks::GameHook316(ctx_, GuestBase());
    EXPECT_EQ(ctx_.r3, c.r3) << std::hex << c.lr;
  }
  const uint32_t object = testkit::GuestScratch(64);
  for (const auto& [lr, flag] : {std::pair<uint32_t, uint8_t>{0x82385180, 9}, {0x82385184, 0}}) {
    // Set anew each round, because the hook clears this byte for the return address 0x82385184.
    GuestToHost(object + 22)[0] = 9;
    ctx_.r3 = object;
    ctx_.lr = lr;
    // Both rounds pass the same object, so without this reset the second could pass on the first
    // one's value.
    g_body_r3 = 0;
    hooks::GameHook318(ctx_, GuestBase());
    EXPECT_EQ(GuestToHost(object + 22)[0], flag) << std::hex << lr;
    EXPECT_EQ(g_body_r3, object) << "the game's body runs";
  }
}

class JerseyTexts : public WeekTeams {
 protected:
  // The jersey hook on a text; answers the text the game's body got.
  std::string Jersey(const std::string& text, uint32_t lr = 0) {
    // The object is laid out as TextObject does it: start, end, start + 1.
    const uint32_t t = testkit::GuestCString(text), object = testkit::GuestScratch(16);
    StoreBE32(GuestToHost(object), t);
    StoreBE32(GuestToHost(object + 4), t + static_cast<uint32_t>(text.size()));
    StoreBE32(GuestToHost(object + 8), t + 1);
    g_calls.clear();
    ctx_.r3 = career_ + 4;
    ctx_.r4 = object;
    ctx_.r5 = 40;
    ctx_.lr = lr;
    hooks::CustomInitialHook(ctx_, GuestBase());
    // An empty text is a valid result, so a body that never ran needs an answer of its own.
    return g_calls.empty() ? "(no body)" : g_calls.back().text;
  }
};

// As these cases have it, a text of more than ten characters is cut at its last blank in positions
// 3 to 9. Without a blank there it stays whole, however long.
TEST_F(JerseyTexts, LongTextsEndAtABlank) {
  const struct {
    std::string text, shown;
  } cases[] = {
      {"ABCDEFGHIJ", "ABCDEFGHIJ"},          // ten characters fit
      {"ABCDEFGHIJ KLM", "ABCDEFGHIJ KLM"},  // a blank at position 10
      {"ABCD EFG HIJKL", "ABCD EFG"},        // blanks at 4 and 8: the later one
      {"AB CDEFGHIJKL", "AB CDEFGHIJKL"},    // a blank only at 2
      {"ABC DEFGHIJKL", "ABC"},
      {"ABCDEFGHI JKLM", "ABCDEFGHI"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Jersey(c.text), c.shown) << c.text;
}

TEST_F(JerseyTexts, ThePagesCallsShowTheInitialBeingEdited) {
  const uint32_t record = testkit::GuestScratch(512);
  StoreBE32(GuestToHost(mods::kCustomSchoolRecordWord), record);
  // Show name 3 is one of two conditions for the initial; the other is a return address of the
  // page's.
  StoreBE32(GuestToHost(record + mods::kRecordShowName), 3);
  std::strcpy(mods::PageState().initial, "QRS");
  EXPECT_EQ(Jersey("Otters", 0x825EFBB0), "QRS");
  EXPECT_EQ(Jersey("Otters", 0x825EECD8), "QRS");
  // Four bytes past the address before it, so a match on a range of addresses would fail here.
  EXPECT_EQ(Jersey("Otters", 0x825EECDC), "Otters") << "other callers keep their text";
  mods::PageState().initial[0] = 0;
  EXPECT_EQ(Jersey("Otters", 0x825EFBB0), "");
  const uint32_t object = static_cast<uint32_t>(g_calls.back().r4);
  // With the initial empty, the body must get an object whose start and end are equal, not the
  // caller's "Otters".
  EXPECT_EQ(LoadBE32(GuestToHost(object)), LoadBE32(GuestToHost(object + 4))) << "an empty object";
  // The return address is the page's again, but with show name 2 the caller's text stays.
  StoreBE32(GuestToHost(record + mods::kRecordShowName), 2);
  EXPECT_EQ(Jersey("Otters", 0x825EFBB0), "Otters");
  // TearDown resets only the career word, so this one is cleared here.
  StoreBE32(GuestToHost(mods::kCustomSchoolRecordWord), 0);
}

}  // namespace
