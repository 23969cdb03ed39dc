// Host-built queries, lookups and row fields on builder-made databases,
// with the stand-in game library bound in this process and its
// table-database engine playing the game's query routine.
#include "mods/tdb/tdb_query.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <vector>

#include "mods/tdb/guest_string.h"
#include "mods/tdb/tdb_layout.h"
#include "mods/tdb/tdb_lookup.h"
#include "runtime/memory/guest_bytes.h"
#include "runtime/memory/guest_memory.h"
#include "tests/standin_game/standin_layout.h"
#include "tests/support/guest_scratch.h"
#include "tests/support/log_capture.h"
#include "tests/support/standin_in_process.h"
#include "tests/support/tdb_builder.h"

namespace {
using tdb::Tag;

// The trace of the query routine is on for this whole program (the switch
// is read once, so it is set before anything runs).
const bool g_tdblog = SetEnvironmentVariableA("VOSK_TDBLOG", "1");

// What the spy saw on its last call: the argument registers, the first three stack slots, and the
// output word as it stood on entry.
struct Seen {
  uint64_t r1, r3, r4, r5, r6, r7, r8, r9, r10;
  uint32_t stack[3];
  uint32_t result_word;
} g_seen;

// Takes the place of the query routine's body and runs no query, so an output word keeps its
// preset and the tables stay as they were.
void SpyQueryBody(PPCContext& ctx, uint8_t* base) {
  g_seen = {ctx.r1, ctx.r3, ctx.r4, ctx.r5, ctx.r6, ctx.r7, ctx.r8, ctx.r9, ctx.r10, {}, 0};
  // The slots are read whatever the number of arguments, so they mean something only in a test
  // that passes more than four words.
  for (int k = 0; k < 3; ++k) g_seen.stack[k] = LoadBE32(base + ctx.r1 + 0x54 + 8 * k);
  // Some tests pass plain numbers first, such as 12, so r7 is followed as an address only from
  // 0x10000 up.
  if (ctx.r7 >= 0x10000) g_seen.result_word = LoadBE32(base + static_cast<uint32_t>(ctx.r7));
  // A marker that shows the routine's r3 comes back to the caller unchanged.
  ctx.r3 = 0x5151;
}

// Sets up a LEAG database with the one table INUT before each test, so a test may change rows,
// links and the routine's body.
class TdbQuery : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(g_tdblog);
    standin_ = testkit::BindStandinInProcess();
    ASSERT_NE(standin_, nullptr);
    standin_->use_tdb_engine(1);
    // Discards errors left from before, so that the check in TearDown speaks for this test alone.
    standin_->TdbErrors();
    builder_ = std::make_unique<testkit::TdbBuilder>(GuestBase(), standin::kTdbRegionAddress,
                                                     standin::kTdbRegionSize);
    league_ = builder_->AddDatabase(tdb::kLeague);
    // Fields at odd bit offsets and widths, as the game packs them.
    inut_ = builder_->AddTable(league_, {Tag("INUT"), 6, 8, 3, 0,
                                         {{Tag("DIGT"), 3, 9}, {Tag("OCUT"), 12, 5},
                                          {Tag("AADP"), 17, 13}, {Tag("DIFU"), 30, 11}}});
    // Columns are DIGT, OCUT, AADP and DIFU. Rows 1 and 2 share DIGT 11, so a query needs OCUT as
    // well to tell them apart, while DIFU alone picks out one row.
    const uint32_t rows[3][4] = {{10, 1, 700, 5}, {11, 1, 801, 6}, {11, 2, 902, 7}};
    for (uint32_t r = 0; r < 3; ++r)
      for (int f = 0; f < 4; ++f)
        builder_->SetField(inut_, r, std::vector<uint32_t>{Tag("DIGT"), Tag("OCUT"), Tag("AADP"), Tag("DIFU")}[f],
                           rows[r][f]);
    ctx_ = testkit::MakeGuestContext();
    ctx_.r1 += 4;  // not 16-aligned: queries round it down
    // A recognisable return address: the trace test expects it in the log line, which shows that
    // the context copy carries lr along.
    ctx_.lr = 0x82345678;
  }
  void TearDown() override {
    if (standin_) {
      // A test may end with the spy installed. Removing it and switching the engine back on keeps
      // it from reaching the next test.
      standin_->set_body(61, nullptr);
      standin_->use_tdb_engine(1);
      EXPECT_EQ(standin_->TdbErrors(), "") << "the engine reported errors";
    }
  }
  static uint32_t Text(const char* text) {
    const uint32_t a = tdb::MakeGuestString(text);
    // EXPECT is used because ASSERT cannot be used in a function that returns a value.
    EXPECT_NE(a, 0u);
    return a;
  }

  const testkit::StandinInProcess* standin_ = nullptr;
  std::unique_ptr<testkit::TdbBuilder> builder_;
  uint32_t league_ = 0, inut_ = 0;
  alignas(64) PPCContext ctx_{};
};

TEST_F(TdbQuery, RunWithoutArgumentWordsPassesOnlyTheResultWord) {
  standin_->set_body(61, &SpyQueryBody);
  const uint32_t text = Text("select count(*) into \x82 from 'INUT'\n");
  // Rounds r1 down to 16 as the query code does. The copy's r1 and the output word are both
  // measured from here, not from r1 itself.
  const uint32_t s = static_cast<uint32_t>(ctx_.r1) & ~15u;
  // The spy writes no output, so the answer is the preset.
  EXPECT_EQ(tdb::RunTdbQuery(ctx_, text, {}, 0xFFFFFFFF), 0xFFFFFFFFu);
  EXPECT_EQ(g_seen.r1, s - 576);
  EXPECT_EQ(g_seen.r3, 0u);
  EXPECT_EQ(g_seen.r4, 0u);
  EXPECT_EQ(g_seen.r5, 0u);
  EXPECT_EQ(g_seen.r6, text);
  EXPECT_EQ(g_seen.r7, s - 64);
  EXPECT_EQ(g_seen.r8, 0u);
  EXPECT_EQ(g_seen.r9, 0u);
  EXPECT_EQ(g_seen.result_word, 0xFFFFFFFFu);  // preset before the routine ran

  standin_->set_body(61, nullptr);
  standin_->use_tdb_engine(1);
  // With the engine back, the same text counts the three rows of INUT.
  EXPECT_EQ(tdb::RunTdbQuery(ctx_, text, {}, 0xFFFFFFFF), 3u);
}

TEST_F(TdbQuery, RunWithTwoValuesSelectsTheMatchingRowAndNoRowKeepsThePreset) {
  const uint32_t text = Text("select 'AADP' into \x82 from 'INUT' where 'DIGT' = \x82 and 'OCUT' = \x82\n");
  EXPECT_EQ(tdb::RunTdbQuery(ctx_, text, {11, 2}, 0xFFFFFFFF), 902u);
  EXPECT_EQ(tdb::RunTdbQuery(ctx_, text, {11, 1}, 0xFFFFFFFF), 801u);
  EXPECT_EQ(tdb::RunTdbQuery(ctx_, text, {12, 1}, 0xFFFFFFFF), 0xFFFFFFFFu);
  // The same unmatched query with another preset answers that preset, so the all-ones answer above
  // was not a fixed "no row" value.
  EXPECT_EQ(tdb::RunTdbQuery(ctx_, text, {12, 1}, 0), 0u);
  const uint32_t count = Text("select count(*) into \x82 from 'INUT' where 'DIGT' = \x82 and 'OCUT' = \x82\n");
  EXPECT_EQ(tdb::RunTdbQuery(ctx_, count, {11, 2}, 0xFFFFFFFF), 1u);
  // Unlike a plain select, a count writes its output even when nothing matches: the answer is 0,
  // not the preset.
  EXPECT_EQ(tdb::RunTdbQuery(ctx_, count, {99, 2}, 0xFFFFFFFF), 0u);
  EXPECT_EQ(tdb::RunTdbQuery(ctx_, count, {1, 2, 3}, 0x77), 0x77u) << "more than two values runs nothing";
}

TEST_F(TdbQuery, SevenPlacesGoToFourRegistersAndThreeStackSlots) {
  standin_->set_body(61, &SpyQueryBody);
  const uint32_t text = Text(
      "update 'INUT' set 'DIGT' = \x82 and 'OCUT' = \x82 and 'AADP' = \x82 and 'DIFU' = \x82 "
      "where 'DIGT' = \x82 and 'OCUT' = \x82 and 'AADP' = \x82\n");
  // In text order: the first four words are the new field values, and the last three (11, 2, 902)
  // are the conditions that match row 2.
  const uint32_t words[7] = {12, 3, 1234, 99, 11, 2, 902};
  EXPECT_EQ(tdb::RunTdbQueryWords(ctx_, text, words, 7), 0x5151u);
  const uint32_t s = static_cast<uint32_t>(ctx_.r1) & ~15u;
  EXPECT_EQ(g_seen.r1, s - tdb::kQueryReserve);
  EXPECT_EQ(g_seen.r7, 12u);
  EXPECT_EQ(g_seen.r8, 3u);
  EXPECT_EQ(g_seen.r9, 1234u);
  EXPECT_EQ(g_seen.r10, 99u);
  EXPECT_EQ(g_seen.stack[0], 11u);
  EXPECT_EQ(g_seen.stack[1], 2u);
  EXPECT_EQ(g_seen.stack[2], 902u);

  // The spy changed nothing, so row 2 still holds 11, 2, 902 for the engine to find with the same
  // words.
  standin_->set_body(61, nullptr);
  standin_->use_tdb_engine(1);
  EXPECT_EQ(tdb::RunTdbQueryWords(ctx_, text, words, 7), standin::kTdbQueryOk);
  EXPECT_EQ(builder_->GetField(inut_, 2, Tag("DIGT")), 12u);
  EXPECT_EQ(builder_->GetField(inut_, 2, Tag("OCUT")), 3u);
  EXPECT_EQ(builder_->GetField(inut_, 2, Tag("AADP")), 1234u);
  EXPECT_EQ(builder_->GetField(inut_, 2, Tag("DIFU")), 99u);
  EXPECT_EQ(builder_->GetField(inut_, 1, Tag("AADP")), 801u) << "other rows untouched";
}

TEST_F(TdbQuery, ArgumentWordsThatWouldReachTheCallersFrameRunNothing) {
  standin_->set_body(61, &SpyQueryBody);
  const uint32_t text = Text("select count(*) into \x82 from 'INUT'\n");
  std::vector<uint32_t> words(70, 1);  // 66 stack words: 0x54 + 8 * 66 > 576
  testkit::LogCapture log;
  // The spy would store the text's address here, so a 0 that survives the call proves the routine
  // did not run.
  g_seen.r6 = 0;
  EXPECT_EQ(tdb::RunTdbQueryWords(ctx_, text, words.data(), words.size()), ~uint64_t{0});
  EXPECT_EQ(g_seen.r6, 0u) << "the routine ran";
  // The log prints the reserve in hex: 576 bytes appear as 240.
  EXPECT_EQ(log.Count("tdb: a query of 70 argument words does not fit a 240-byte reserve"), 1u) << log.Text();
  // 65 words is the most the default reserve takes: one more would need 0x54 + 8 * 62 = 580 bytes.
  words.resize(4 + 61);  // 0x54 + 8 * 61 = 572 fits
  EXPECT_EQ(tdb::RunTdbQueryWords(ctx_, text, words.data(), words.size()), 0x5151u);
}

TEST_F(TdbQuery, CallersContextAndStackAboveItsFrameAreUnchanged) {
  const uint32_t top = static_cast<uint32_t>(ctx_.r1);
  std::vector<uint8_t> above(GuestToHost(top), GuestToHost(top) + 0xF0);
  alignas(64) PPCContext before;
  // A byte copy includes any padding, which a plain assignment need not keep, so the memcmp below
  // compares like with like.
  std::memcpy(static_cast<void*>(&before), &ctx_, sizeof(ctx_));
  const uint32_t select = Text("select 'DIFU' into \x82 from 'INUT' where 'DIGT' = \x82 and 'OCUT' = \x82\n");
  // Both ways of running a query are tried before the comparison: this one with its own output
  // word, and the insert with plain argument words.
  EXPECT_EQ(tdb::RunTdbQuery(ctx_, select, {11, 1}, 0xFFFFFFFF), 6u);
  const uint32_t insert = Text("insert into 'INUT' set 'DIGT' = \x82 and 'OCUT' = \x82 and 'AADP' = \x82\n");
  const uint32_t words[3] = {40, 4, 4000};
  tdb::RunTdbQueryWords(ctx_, insert, words, 3);
  EXPECT_EQ(std::memcmp(&before, &ctx_, sizeof(ctx_)), 0);
  EXPECT_EQ(std::vector<uint8_t>(GuestToHost(top), GuestToHost(top) + 0xF0), above);
}

TEST_F(TdbQuery, StatementFormsInsertUpdateDeleteAndUse) {
  const uint32_t insert = Text("insert into 'INUT' set 'DIGT' = \x82 and 'OCUT' = \x82 and 'AADP' = \x82\n");
  const uint32_t ins[3] = {50, 9, 4321};
  EXPECT_EQ(tdb::RunTdbQueryWords(ctx_, insert, ins, 3), standin::kTdbQueryOk);
  const uint32_t count = Text("select count(*) into \x82 from 'INUT' where 'DIGT' = \x82\n");
  EXPECT_EQ(tdb::RunTdbQuery(ctx_, count, {50}, 0xFFFFFFFF), 1u);
  // A field named by an argument in a database named by an argument.
  const uint32_t use = Text("use \x8D select \x8D into \x85 from 'INUT' where 'DIFU' = \x85\n");
  // RunTdbQueryWords sets up no output word, so the test supplies one and passes its address as
  // the third argument.
  const uint32_t out = testkit::GuestScratch(4);
  StoreBE32(GuestToHost(out), 0xFFFFFFFF);
  // DIFU 7 occurs only in row 2, whose AADP is 902.
  const uint32_t words[4] = {tdb::kLeague, Tag("AADP"), out, 7};
  EXPECT_EQ(tdb::RunTdbQueryWords(ctx_, use, words, 4), standin::kTdbQueryOk);
  EXPECT_EQ(LoadBE32(GuestToHost(out)), 902u);
  const uint32_t del = Text("delete from 'INUT' where 'DIGT' = \x85\n");
  const uint32_t eleven = 11;
  tdb::RunTdbQueryWords(ctx_, del, &eleven, 1);
  EXPECT_EQ(tdb::RunTdbQuery(ctx_, count, {11}, 0xFFFFFFFF), 0u);
  // DIGT was 10, 11, 11, 50 before the delete. Both rows with 11 are gone, so the inserted row
  // moves from index 3 to 1.
  EXPECT_EQ(builder_->GetField(inut_, 1, Tag("DIGT")), 50u) << "later rows moved down";
}

TEST_F(TdbQuery, EngineReportsUnknownFormsAndUncommittedAddresses) {
  const uint32_t bad = Text("select 'AADP' from 'INUT'\n");
  // No words at all is allowed: with a count of 0 the null pointer is not read.
  tdb::RunTdbQueryWords(ctx_, bad, nullptr, 0);
  const uint32_t select = Text("select 'AADP' into \x82 from 'INUT' where 'DIGT' = \x82\n");
  const uint32_t words[2] = {0x7E900000, 10};  // an output word that is not committed
  EXPECT_EQ(tdb::RunTdbQueryWords(ctx_, select, words, 2), standin::kTdbQueryFailed);
  // Reading the errors also clears them, which is why TearDown still finds none after this test
  // provokes two.
  const std::string errors = standin_->TdbErrors();
  EXPECT_NE(errors.find("select without into"), std::string::npos) << errors;
  EXPECT_NE(errors.find("output address not committed"), std::string::npos) << errors;
}

TEST_F(TdbQuery, LookupsWalksAndFields) {
  const uint32_t udb = builder_->AddDatabase(tdb::kUserDb);
  const uint32_t team = builder_->AddTable(league_, {tdb::kTeamTable, 4, 2, 2, 0, {{Tag("TGID"), 1, 10}}});
  EXPECT_EQ(tdb::FindDatabase(ctx_, tdb::kLeague), league_);
  EXPECT_EQ(tdb::FindDatabase(ctx_, tdb::kUserDb), udb);
  // This database was not added, so the lookup answers 0.
  EXPECT_EQ(tdb::FindDatabase(ctx_, tdb::kCupbDb), 0u);
  EXPECT_EQ(tdb::FindTable(ctx_, tdb::kLeague, tdb::kTeamTable), team);
  // TEAM exists only in LEAG: the lookup goes by database as well as by table tag.
  EXPECT_EQ(tdb::FindTable(ctx_, tdb::kUserDb, tdb::kTeamTable), 0u);
  EXPECT_EQ(tdb::FindTableInChain(league_, tdb::kTeamTable), team);
  EXPECT_EQ(tdb::TableChain(league_, 200), (std::vector<uint32_t>{inut_, team}));
  EXPECT_EQ(tdb::TableChain(league_, 1), (std::vector<uint32_t>{inut_}));
  // OCUT is the second field given to the builder, so its descriptor lies one kFieldSize past the
  // first.
  EXPECT_EQ(tdb::FindField(inut_, Tag("OCUT")), inut_ + tdb::kTableFields + tdb::kFieldSize);
  EXPECT_EQ(tdb::FindField(inut_, Tag("NONE")), 0u);
  // A chain that links back to a table it has seen stops there.
  StoreBE32(GuestToHost(team + tdb::kTableNext), inut_);
  // The walk goes INUT, TEAM and back to INUT, which is already listed.
  EXPECT_EQ(tdb::TableChain(league_, 200).size(), 2u);
  StoreBE32(GuestToHost(team + tdb::kTableNext), 0x7E900000);  // not committed
  // Only the unreachable link is dropped; TEAM, which holds it, stays in the list.
  EXPECT_EQ(tdb::TableChain(league_, 200).size(), 2u);
}

TEST_F(TdbQuery, FieldWritesAtOddOffsetsChangeExactlyTheFieldsBits) {
  // Row 1 is six bytes long, so the 48 bits compared below are the whole row.
  const uint32_t row = builder_->Row(inut_, 1);
  std::vector<uint8_t> before(GuestToHost(row), GuestToHost(row) + 6);
  ASSERT_TRUE(tdb::WriteField(inut_, Tag("AADP"), 1, 0x1ABC));  // bits 17..29
  std::vector<uint8_t> after(GuestToHost(row), GuestToHost(row) + 6);
  for (uint32_t k = 0; k < 48; ++k) {
    // Bit 0 is the top bit of the first byte. Bit 17, where AADP starts, is therefore byte 2
    // shifted right by 6.
    const int was = (before[k / 8] >> (7 - k % 8)) & 1, is = (after[k / 8] >> (7 - k % 8)) & 1;
    // Inside the field the value's highest bit comes first: bit 17 is compared with 0x1ABC >> 12,
    // which is 1, and bit 29 with the lowest bit, 0.
    if (k < 17 || k >= 30) EXPECT_EQ(was, is) << "bit " << k;
    else EXPECT_EQ(is, (0x1ABC >> (29 - k)) & 1) << "bit " << k;
  }
  uint32_t value = 0;
  ASSERT_TRUE(tdb::ReadField(inut_, Tag("AADP"), 1, &value));
  EXPECT_EQ(value, 0x1ABCu);
  EXPECT_EQ(builder_->GetField(inut_, 1, Tag("DIGT")), 11u);
  EXPECT_EQ(builder_->GetField(inut_, 1, Tag("DIFU")), 6u);
  // Three rows are in use, so 2 is the last valid index and 3 the first refused.
  EXPECT_FALSE(tdb::ReadField(inut_, Tag("AADP"), 3, &value)) << "row past the rows in use";
  EXPECT_FALSE(tdb::WriteField(inut_, Tag("NONE"), 0, 1));
}

TEST_F(TdbQuery, QueryTraceLogsEachTextAndFirstArgumentOnceAndTheLeagTables) {
  testkit::LogCapture log;
  const uint32_t text = Text("select 'AADP' into \x82 from 'INUT' where 'DIGT' = \x82\n");
  uint32_t words[2] = {testkit::GuestScratch(4), 10};
  tdb::RunTdbQueryWords(ctx_, text, words, 2);
  tdb::RunTdbQueryWords(ctx_, text, words, 2);
  // Only the second argument changes. The trace goes by text and first argument, here the output
  // address, so this run adds no line.
  words[1] = 11;
  tdb::RunTdbQueryWords(ctx_, text, words, 2);
  char line[256];
  // Doubled percent signs print as one. The logged text ends in two of them, one for the argument
  // byte and one for the newline. The db value is 0 because the query code clears r4.
  std::snprintf(line, sizeof(line),
                "tdb: 'select 'AADP' into %% from 'INUT' where 'DIGT' = %%%%' args %08X %08X db 00000000 -> 00000000, lr 82345678",
                words[0], 10u);
  EXPECT_EQ(log.Count(line), 1u) << log.Text();
  EXPECT_EQ(log.Count("tdb: 'select 'AADP' into % from 'INUT' where 'DIGT' = %%' args"), 1u)
      << "the same first argument is logged once: " << log.Text();
  const uint32_t other = testkit::GuestScratch(4);
  // A new output address is a new first argument, so the same text is logged a second time.
  words[0] = other;
  tdb::RunTdbQueryWords(ctx_, text, words, 2);
  EXPECT_EQ(log.Count("tdb: 'select 'AADP' into % from 'INUT' where 'DIGT' = %%' args"), 2u);
  // The LEAG tables text follows the tables that exist.
  builder_->AddTable(league_, {tdb::kTeamTable, 4, 1, 0, 0, {}});
  // This pair is already logged, but TEAM now exists, so the tables line is written even though no
  // new pair line is due.
  tdb::RunTdbQueryWords(ctx_, text, words, 2);
  EXPECT_EQ(log.Count("tdb: LEAG tables now RPOS- RCPM- TEAM+ PLAY- (after 'select 'AADP' into % from"), 1u)
      << log.Text();
}

}  // namespace
