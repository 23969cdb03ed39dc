// Team-table growth and the test team on builder-made league tables, with
// the game's allocator a guest fake and the game's release of blocks
// through slot 377.
#include "mods/teams/team_tables.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "mods/tdb/tdb_layout.h"
#include "tests/standin_game/standin_layout.h"
#include "tests/support/hook_slots.h"
#include "tests/support/log_capture.h"
#include "tests/support/tdb_builder.h"

namespace {

using testkit::R32;
using testkit::W32;
using tdb::Tag;
constexpr uint32_t kReleaseFunction = 0x82250000;  // the allocator's release, a guest fake

// The switches are read once per process, on first use: this program runs
// with 280 teams (the growth's own tests pass their count).
const bool g_teams_set = [] {
  // This runs during static initialisation, before gtest starts a test, so the variable is in
  // place when TeamCount reads it for the first and only time. Setting it inside a test could come
  // too late.
  SetEnvironmentVariableA("VOSK_TEAMS", "280");
  return true;
}();

// What the game's allocator was handed back.
struct Released {
  // The order matches the arguments ReturnToGame passes: allocator in r3, block in r4, size in r5.
  uint32_t allocator, block, size;
};
std::vector<Released> g_released;
// Only records the call and leaves the block alone, so a test can still read the old rows after
// the growth has handed them back.
void FakeRelease(PPCContext& ctx, uint8_t*) {
  g_released.push_back({static_cast<uint32_t>(ctx.r3), static_cast<uint32_t>(ctx.r4), static_cast<uint32_t>(ctx.r5)});
}

uint16_t R16(uint32_t a) { return LoadBE16(GuestToHost(a)); }

// Each test gets a fresh league and a fake game allocator wired to the global the growth code
// reads. Tables are built with Table and grown with Grow; what the allocator was handed back lands
// in g_released.
class TeamTables : public testkit::HookSlots {
 protected:
  void SetUp() override {
    HookSlots::SetUp();
    builder_ = std::make_unique<testkit::TdbBuilder>(GuestBase(), standin::kTdbRegionAddress, standin::kTdbRegionSize);
    league_ = builder_->AddDatabase(tdb::kLeague);
    testkit::PlaceGuestFake(kReleaseFunction, &FakeRelease);
    allocator_ = testkit::GuestScratch(16);
    const uint32_t functions = testkit::GuestScratch(32);
    // The next four lines lay out the chain ReturnToGame follows: global, allocator object,
    // function table in its first word, release at byte 28 of that table. A zero at any link makes
    // it skip the call, and g_released would stay empty.
    testkit::CommitGlobal(0x83317094);
    W32(0x83317094, allocator_);
    W32(allocator_, functions);
    W32(functions + 28, kReleaseFunction);
    // The list is shared by the whole program, so releases from an earlier test would spoil the
    // count of one expected later.
    g_released.clear();
    // The environment also outlives a test. With a setting left over, every growth beyond 140
    // teams could append rows to the tables under test.
    SetEnvironmentVariableA("VOSK_TESTTEAM", nullptr);
  }
  void TearDown() override {
    SetEnvironmentVariableA("VOSK_TESTTEAM", nullptr);
    HookSlots::TearDown();
  }
  // A max_rows of 0 has to give a table whose maximum equals its allocated rows, since the growth
  // refuses tables where the two differ. A database of 0 means the fixture's league.
  uint32_t Table(uint32_t tag, uint32_t row_size, uint16_t rows, uint16_t max_rows,
                 std::vector<testkit::TdbFieldShape> fields, uint32_t database = 0) {
    return builder_->AddTable(database ? database : league_, {tag, row_size, rows, 0, max_rows, std::move(fields)});
  }
  // The count goes through ParseTeamCount and is passed on directly, so a case can use any setting
  // although TeamCount stays at 280 for the whole process. Null teams stands for an unset
  // variable.
  void Grow(uint32_t database, uint32_t tag, const char* teams, uint32_t league = 0) {
    GrowTeamTables(ctx_, database, tag, league ? league : league_,
                   mods::ParseTeamCount(teams ? std::optional<std::string>(teams) : std::nullopt));
  }
  // The growth runs the game's release on the context it is given; working on a copy keeps the
  // fixture's registers as they were for later calls.
  static void GrowTeamTables(PPCContext& ctx, uint32_t database, uint32_t tag, uint32_t league, int32_t teams) {
    alignas(64) PPCContext copy = ctx;
    mods::GrowTeamTables(copy, database, tag, league, teams);
  }

  std::unique_ptr<testkit::TdbBuilder> builder_;
  uint32_t league_ = 0, allocator_ = 0;
};

// 141 and 1022 sit just inside the two limits and must come through unchanged, while 140 and 5000
// land on the limits themselves.
TEST(TeamCount, ReadsVoskTeams) {
  struct Case {
    const char* value;  // null: unset
    int32_t teams;
  } cases[] = {{nullptr, 140}, {"140", 140}, {"0", 140},   {"-5", 140},   {"abc", 140},   {"", 140},
               {"141", 141},   {"280", 280}, {"5000", 1023}, {"1022", 1022}, {" +300x", 300}, {"-5000", 140}};
  for (const Case& c : cases) {
    EXPECT_EQ(mods::ParseTeamCount(c.value ? std::optional<std::string>(c.value) : std::nullopt), c.teams)
        << (c.value ? c.value : "unset");
  }
}

// The new size is rows x teams / 140 rounded up: 120 rows at 141 teams give 16920 / 140, so 121,
// and at 280 teams 240. 0xFFF0 rows at 1023 teams would pass the 16-bit row count and stop at
// 0xFFFF. The last three cases stay as they are: a maximum of 100 differs from the 120 allocated,
// 119 is below the smallest size grown, and the last table has no team field.
TEST_F(TeamTables, TeamKeyedTablesGrowToTheTeamCount) {
  struct Case {
    const char* teams;
    uint16_t rows, max_rows;
    bool keyed;
    uint16_t grown;
  } cases[] = {
      {nullptr, 120, 0, true, 120}, {"140", 120, 0, true, 120},  {"0", 120, 0, true, 120},
      {"-5", 120, 0, true, 120},    {"abc", 120, 0, true, 120},  {"141", 120, 0, true, 121},
      {"280", 120, 0, true, 240},   {"5000", 140, 0, true, 1023}, {"5000", 0xFFF0, 0, true, 0xFFFF},
      {"280", 120, 100, true, 120}, {"280", 119, 0, true, 119},  {"280", 120, 0, false, 120},
  };
  for (const Case& c : cases) {
    const uint32_t field = c.keyed ? Tag("DIGT") : Tag("DIGP");
    const uint32_t league = builder_->AddDatabase(tdb::kLeague);  // one league a case
    const uint32_t table = Table(Tag("HCOC"), 1, c.rows, c.max_rows, {{field, 0, 8}}, league);
    const uint32_t old_rows = R32(table + tdb::kTableRowBuffer);
    testkit::LogCapture log;
    Grow(league, Tag("HCOC"), c.teams, league);
    EXPECT_EQ(R16(table + tdb::kTableAllocatedRows), c.grown) << (c.teams ? c.teams : "unset") << " " << c.rows;
    const bool grew = c.grown != c.rows;
    EXPECT_EQ(R32(table + tdb::kTableRowBuffer) != old_rows, grew) << c.rows;
    if (grew) {
      EXPECT_EQ(R16(table + tdb::kTableMaxRows), c.grown);
      char line[128];
      // Tags are stored back to front, so the table tagged HCOC is logged as COCH.
      std::snprintf(line, sizeof line, "teams: table COCH in LEAG: %u -> %u rows (1 bytes each)", c.rows, c.grown);
      EXPECT_EQ(log.Count(line), 1u) << log.Text();
    } else {
      // A table that is left alone must not log anything, not even a line with equal counts.
      EXPECT_EQ(log.Count("teams: "), 0u) << c.rows;
    }
  }
}

TEST_F(TeamTables, TheCreateTableHookGrowsWithTheProcessCount) {
  ASSERT_TRUE(g_teams_set);
  EXPECT_EQ(mods::TeamCount(), 280);
  const uint32_t table = Table(Tag("INUT"), 2, 120, 0, {{Tag("DIGT"), 0, 8}});
  standin_->use_tdb_engine(1);  // the game's lookup of the league
  // Static because the lambda below captures nothing and still has to see the value change between
  // the two calls.
  static uint64_t created = 0;
  // Body 59 stands in for the game's own table creation and reports the result in r3. The table
  // already exists, so the test decides only whether the hook sees a success (0) or an error.
  SetBody(59, [](PPCContext& ctx, uint8_t*) { ctx.r3 = created; });
  testkit::LogCapture log;
  created = 5;  // the game failed to create it: nothing grows
  Call(368, league_, 0, Tag("INUT"));
  EXPECT_EQ(R16(table + tdb::kTableAllocatedRows), 120u);
  created = 0;
  // The hook must pass the game's result through as well as grow the table, here to 120 x 280 /
  // 140 = 240 rows.
  EXPECT_EQ(Call(368, league_, 0, Tag("INUT")), 0u);
  standin_->use_tdb_engine(0);
  EXPECT_EQ(R16(table + tdb::kTableAllocatedRows), 240u);
  EXPECT_EQ(log.Count("teams: table TUNI in LEAG: 120 -> 240 rows (2 bytes each)"), 1u) << log.Text();
}

// Uses a database other than the league, so the log names it by its own tag and the test-team step
// runs for this one table, where it does nothing without a setting.
TEST_F(TeamTables, TheGrownBufferHoldsTheOldRowsAndTheOldOneGoesBack) {
  const uint32_t other = builder_->AddDatabase(Tag("0BDU"));
  const uint32_t table = Table(Tag("YJNI"), 10, 200, 0, {{Tag("DIGT"), 0, 16}}, other);
  const uint32_t old_rows = R32(table + tdb::kTableRowBuffer);
  // Multiplying by 7 runs through all 256 byte values before repeating, so rows copied to a
  // shifted place would not compare equal.
  for (uint32_t i = 0; i < 2000; ++i) GuestToHost(old_rows)[i] = static_cast<uint8_t>(i * 7);
  testkit::LogCapture log;
  Grow(other, Tag("YJNI"), "210");  // (200 x 210 + 139) / 140 = 300
  EXPECT_EQ(log.Count("teams: table INJY in UDB0: 200 -> 300 rows (10 bytes each)"), 1u) << log.Text();
  const uint32_t grown = R32(table + tdb::kTableRowBuffer);
  // The mask keeps the top three address bits and the low four: the first must be 001, which means
  // 0x20000000 to 0x3FFFFFFF, and the last must be zero.
  EXPECT_EQ(grown & 0xE000000Fu, 0x20000000u);  // the runtime heap, 16-byte aligned
  // 300 rows of 10 bytes are 3000; adding 11 and clearing the low three bits gives 3008.
  ASSERT_TRUE(GuestRangeCommitted(grown, 3008));
  EXPECT_EQ(std::memcmp(GuestToHost(grown), GuestToHost(old_rows), 2000), 0);
  // The growth copies only the 2000 old bytes and clears nothing itself, so the new rows are zero
  // only because the runtime heap's block arrives that way.
  for (uint32_t i = 2000; i < 3008; ++i) ASSERT_EQ(GuestToHost(grown)[i], 0) << i;
  ASSERT_EQ(g_released.size(), 1u);
  EXPECT_EQ(g_released[0].allocator, allocator_);
  EXPECT_EQ(g_released[0].block, old_rows);
  EXPECT_EQ(g_released[0].size, 2008u);  // (2000 + 11) with the low three bits cleared

  // The game's release of the grown buffer goes to the runtime heap, once;
  // every other block goes to the game's body.
  const uint64_t runs = Runs(68);
  // FreeGrownBuffer drops the address from its set when it frees the block, which is why the same
  // address counts as the game's own on the second call.
  Call(377, allocator_, grown);
  EXPECT_EQ(Runs(68), runs);
  Call(377, allocator_, grown);
  EXPECT_EQ(Runs(68), runs + 1);
  Call(377, allocator_, old_rows);
  EXPECT_EQ(Runs(68), runs + 2);
}

// The six league tables with team 5's rows: two players, their depth-chart,
// unit, coach and injury rows, and the team.
struct League {
  uint32_t play, dcht, tuni, coch, injy, team;
};

TEST_F(TeamTables, TheTestTeamIsCopiedInTheSixLeagueTables) {
  League l{};
  // Team in bits 0 to 9, enough for 1023, and player in bits 10 to 23 of a 4-byte row.
  const std::vector<testkit::TdbFieldShape> keyed = {{Tag("DIGT"), 0, 10}, {Tag("DIGP"), 10, 14}};
  l.play = Table(Tag("YALP"), 4, 140, 0, keyed);
  l.dcht = Table(Tag("THCD"), 4, 140, 0, keyed);
  l.tuni = Table(Tag("INUT"), 4, 140, 0, keyed);
  l.coch = Table(Tag("HCOC"), 8, 140, 0, {{Tag("DIGT"), 0, 10}, {Tag("DICC"), 10, 12}});
  l.injy = Table(Tag("YJNI"), 4, 140, 0, keyed);
  // In bytes, ANDT starts at 2 and is 12 long, ANST starts at 14 and is 5 long; the name checks at
  // the end read at these offsets.
  l.team = Table(Tag("MAET"), 24, 140, 0, {{Tag("DIGT"), 0, 16}, {Tag("ANDT"), 16, 96}, {Tag("ANST"), 112, 40}});
  // Players 7 and 30 of team 5, player 9 of team 6; the largest id is 30.
  const uint32_t players[][2] = {{5, 7}, {6, 9}, {5, 30}};
  builder_->SetRowsInUse(l.play, 3);
  for (uint32_t r = 0; r < 3; ++r) {
    builder_->SetField(l.play, r, Tag("DIGT"), players[r][0]);
    builder_->SetField(l.play, r, Tag("DIGP"), players[r][1]);
  }
  // Row 0 refers to player 30, the second of team 5's players, so a mapping that took just the
  // first pair would show up as 31 instead of 32.
  for (uint32_t t : {l.dcht, l.tuni, l.injy}) {
    builder_->SetRowsInUse(t, 2);
    builder_->SetField(t, 0, Tag("DIGT"), 5);
    builder_->SetField(t, 0, Tag("DIGP"), 30);
    builder_->SetField(t, 1, Tag("DIGT"), 6);
    builder_->SetField(t, 1, Tag("DIGP"), 9);
  }
  builder_->SetRowsInUse(l.coch, 2);
  builder_->SetField(l.coch, 0, Tag("DIGT"), 5);
  builder_->SetField(l.coch, 0, Tag("DICC"), 41);
  builder_->SetField(l.coch, 1, Tag("DIGT"), 6);
  builder_->SetField(l.coch, 1, Tag("DICC"), 12);
  builder_->SetRowsInUse(l.team, 2);
  builder_->SetField(l.team, 0, Tag("DIGT"), 6);
  builder_->SetField(l.team, 1, Tag("DIGT"), 5);
  builder_->SetText(l.team, 1, Tag("ANDT"), "Ostrel State");
  builder_->SetText(l.team, 1, Tag("ANST"), "OST");

  SetEnvironmentVariableA("VOSK_TESTTEAM", "5,200");
  testkit::LogCapture log;
  Grow(league_, Tag("YALP"), "141");  // a league table before the last: grown, nothing copied yet
  EXPECT_EQ(log.Count("teams: test team"), 0u);
  // Making MAET sets off the copy in all six tables, players first, because the other tables need
  // the new player ids.
  Grow(league_, Tag("MAET"), "141");
  EXPECT_EQ(log.Count("teams: test team 5 copied to 200 in PLAY: 2 rows"), 1u) << log.Text();
  for (const char* t : {"DCHT", "TUNI", "INJY", "COCH"}) {
    EXPECT_EQ(log.Count(std::string("teams: test team 5 copied to 200 in ") + t + ": 1 rows"), 1u) << t;
  }
  EXPECT_EQ(log.Count("teams: test team 5 copied to 200 in TEAM: 1 rows"), 1u);
  // The players are numbered on from 30; the other rows follow them.
  EXPECT_EQ(builder_->GetField(l.play, 3, Tag("DIGT")), 200u);
  // 30 is the largest id in use, so player 7 becomes 31 and player 30 becomes 32, in row order.
  EXPECT_EQ(builder_->GetField(l.play, 3, Tag("DIGP")), 31u);
  EXPECT_EQ(builder_->GetField(l.play, 4, Tag("DIGP")), 32u);
  for (uint32_t t : {l.dcht, l.tuni, l.injy}) {
    EXPECT_EQ(builder_->GetField(t, 2, Tag("DIGT")), 200u);
    EXPECT_EQ(builder_->GetField(t, 2, Tag("DIGP")), 32u);  // player 30's copy
  }
  // DICC is numbered on in the same way from its own largest value, 41.
  EXPECT_EQ(builder_->GetField(l.coch, 2, Tag("DICC")), 42u);
  EXPECT_EQ(builder_->GetField(l.team, 2, Tag("DIGT")), 200u);
  EXPECT_STREQ(reinterpret_cast<const char*>(GuestToHost(builder_->Row(l.team, 2) + 2)), "Recomp U");
  EXPECT_STREQ(reinterpret_cast<const char*>(GuestToHost(builder_->Row(l.team, 2) + 14)), "RCU");
  EXPECT_EQ(R16(l.team + tdb::kTableRowsInUse), 3u);
}

// "5,200" is a valid setting; with 140 teams GrowTeamTables returns before it gets to the copy.
TEST_F(TeamTables, NoTestTeamWithoutTwoNumbersATargetOf1To1023OrMoreTeams) {
  struct Case {
    const char* setting;
    const char* teams;
  } cases[] = {{"5,0", "141"}, {"5,1024", "141"}, {"5", "141"}, {"5,200", "140"}, {nullptr, "141"}};
  for (const Case& c : cases) {
    const uint32_t league = builder_->AddDatabase(tdb::kLeague);
    const uint32_t table = Table(Tag("MAET"), 4, 140, 0, {{Tag("DIGT"), 0, 16}}, league);
    builder_->SetRowsInUse(table, 1);
    builder_->SetField(table, 0, Tag("DIGT"), 5);
    SetEnvironmentVariableA("VOSK_TESTTEAM", c.setting);
    testkit::LogCapture log;
    // Table 0 is what a failed table lookup passes on, and it must be ignored.
    mods::CopyTestTeam(0);
    Grow(league, Tag("MAET"), c.teams, league);
    EXPECT_EQ(R16(table + tdb::kTableRowsInUse), 1u) << (c.setting ? c.setting : "unset") << " " << c.teams;
    EXPECT_EQ(log.Count("teams: test team"), 0u);
  }
}

// CopyTestTeam is called directly, so the table keeps its 3 rows: the first copy takes row 2 and
// the second finds no room.
TEST_F(TeamTables, RowsThatDontFitAreCounted) {
  const uint32_t table = Table(Tag("THCD"), 4, 3, 0, {{Tag("DIGT"), 0, 16}});
  builder_->SetRowsInUse(table, 2);
  builder_->SetField(table, 0, Tag("DIGT"), 5);
  builder_->SetField(table, 1, Tag("DIGT"), 5);
  SetEnvironmentVariableA("VOSK_TESTTEAM", "5,9");
  testkit::LogCapture log;
  mods::CopyTestTeam(table);
  EXPECT_EQ(log.Count("teams: test team 5 copied to 9 in DCHT: 1 rows (some didn't fit)"), 1u) << log.Text();
  EXPECT_EQ(R16(table + tdb::kTableRowsInUse), 3u);
}

}  // namespace
