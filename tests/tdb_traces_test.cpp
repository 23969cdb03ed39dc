// vosk12.exe on a demo game whose stand-in calls the game's database
// functions on databases built in guest memory: with VOSK_TDBLOG set the
// traces write their lines, without it none.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/standin_game/standin_layout.h"
#include "tests/support/run_program.h"
#include "tests/support/standin_demo.h"
#include "tests/support/text_count.h"

namespace {

// Runs the program once in a temporary folder of its own and returns the result with its output.
// The scenario name reaches the demo game through the environment.
testkit::ProgramResult RunScenario(bool tdblog, const wchar_t* scenario = L"tdb_traces") {
  testkit::TempFolder work;
  testkit::WriteDemoGame("vosk12", work.path());
  testkit::ProgramOptions options;
  options.working_folder = work.path();
  options.set_env = {{L"VOSK_NOWINDOW", L"1"}, {L"GV_STANDIN_SCENARIO", scenario}};
  // The variable is removed explicitly when the traces are to be off, so one set in the tester's
  // own environment can't turn them on.
  if (tdblog) options.set_env[L"VOSK_TDBLOG"] = L"";  // set, even empty, is on
  else options.remove_env = {L"VOSK_TDBLOG"};
  testkit::ProgramResult r = testkit::RunProgram(testkit::BuildBinFolder() / L"vosk12.exe", options);
  // Several expected texts end in a bare newline, which a CR before it would keep from matching.
  std::erase(r.output, '\r');  // the console writes CR LF
  return r;
}

using testkit::CountIn;

// The number the trace should print for answer n, in decimal as an unsigned 32-bit value; ten
// digits and the terminator fit in the buffer.
std::string Answer(uint32_t n) {
  char s[16];
  std::snprintf(s, sizeof(s), "%u", static_cast<uint32_t>(standin::kBodyAnswer + n));
  return s;
}

TEST(TdbTraces, WithVoskTdblogEveryTraceWritesItsLines) {
  const testkit::ProgramResult r = RunScenario(true);
  ASSERT_TRUE(r.started);
  ASSERT_FALSE(r.timed_out) << r.output;
  EXPECT_EQ(r.exit_code, 0x600Du) << r.output;
  const std::string& t = r.output;
  const std::string query = "'select 'KNRT' into % from 'MTSH' where 'ITSH' = %%'";
  EXPECT_EQ(CountIn(t, "tdb: LEAG tables now RPOS+ RCPM+ TEAM+ PLAY+ (after " + query + " args "), 1u) << t;
  // The same count without the query shows that no second line of this kind appears after some
  // other query.
  EXPECT_EQ(CountIn(t, "tdb: LEAG tables now"), 1u) << t;
  // The scenario runs this query three times, as the next test counts, but only two of the runs
  // are traced.
  EXPECT_EQ(CountIn(t, "tdb: " + query + " args "), 2u) << "a new first argument only: " << t;
  EXPECT_EQ(CountIn(t, " 00000005 db "), 2u) << t;
  EXPECT_EQ(CountIn(t, "-> 00000000, lr 82240600"), 2u) << t;
  for (const char* f : {"829D1A28", "829D2100", "829D9050", "829D97B8", "829D9810"}) {
    EXPECT_EQ(CountIn(t, std::string("tdbfn: sub_") + f + "(4741454C 'LEAG', 4D414554, 00000000, 4741454C) -> "), 1u)
        << f << "\n" << t;
  }
  EXPECT_EQ(CountIn(t, "tdbfn: sub_829D1A28(4741454C 'LEAG', 4D414554, 00000000, 4741454C) -> B0D10034, lr 82240600"), 1u);
  EXPECT_EQ(CountIn(t, " vt 82001230, 00000006, 00000007) lr 82240600, caller lr 82240777\n"), 1u) << t;
  EXPECT_EQ(CountIn(t, "tdbfn: sub_830E0950 enter(4741454C 'LEAG', 4D414554 'TEAM', "), 1u) << t;
  EXPECT_EQ(CountIn(t, "tdbfn: sub_830E0950 -> B0D1004A"), 1u) << t;
  // 4D414554 is 'TEAM' with its letters in reverse order. The 24-byte read lists table names with
  // positions, while the 4-byte read below prints its plain word.
  EXPECT_EQ(CountIn(t, "tdbread: 24 bytes -> 00000000: TEAM@12 RPOS@3 PLAY@7 \n"), 1u) << t;
  // A 12-byte read must not appear in this form; the next check finds it in the form used for the
  // failed read.
  EXPECT_EQ(CountIn(t, "tdbread: 12 bytes"), 0u) << t;
  EXPECT_EQ(CountIn(t, "tdbread: 4 bytes -> 00000000: 4D414554\n"), 1u) << t;
  EXPECT_EQ(CountIn(t, "tdbread: read of 12 bytes into "), 1u) << t;
  EXPECT_EQ(CountIn(t, " FAILED -> 5 (reader "), 1u) << t;
  EXPECT_EQ(CountIn(t, ": 11110000 11110001 11110002 11110003 11110004 11110005), lr 82240600"), 1u) << t;
  EXPECT_EQ(CountIn(t, "tdb: database load (mode 2, tables TEAM PLAY , lr 82240600) result " + Answer(60) + "\n"), 1u) << t;
  EXPECT_EQ(CountIn(t, "tdb: create table 'TEAM' in "), 1u) << t;
  EXPECT_EQ(CountIn(t, " (header 000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F) -> " +
                         Answer(59) + "; loop 3/9 mask@"), 1u) << t;
  EXPECT_EQ(CountIn(t, " F00F -> F00F\n"), 1u) << t;
  EXPECT_EQ(CountIn(t, "tdb: after a 1A0-byte load: db 'LEAG' at "), 1u) << t;
  // Expected twice although the after-load line for LEAG comes once, so the table list has to
  // appear under another prefix as well.
  EXPECT_EQ(CountIn(t, " has 5 tables: RPOS RCPM TEAM PLAY HSTM \n"), 2u) << t;
  EXPECT_EQ(CountIn(t, "tdb: after a 1A0-byte load: db 'UDB0' at "), 1u) << t;
  EXPECT_EQ(CountIn(t, " has 200 tables: "), 2u) << "201 tables listed as 200: " << t;
  EXPECT_EQ(CountIn(t, "tdb: db 'GODA' at 00000000 has 0 tables: \n"), 1u) << t;
  EXPECT_EQ(CountIn(t, "tdb: LEAG table 'UINF' -> 00000000"), 1u) << t;
  // A table that is found must not print as zero, as 'UINF' does above; only the first two digits
  // of its address are fixed here.
  EXPECT_EQ(CountIn(t, "tdb: LEAG table 'TEAM' -> 0"), 0u) << t;
  EXPECT_EQ(CountIn(t, "tdb: LEAG table 'TEAM' -> 82"), 1u) << t;
  EXPECT_EQ(CountIn(t, "stand-in tdb: error"), 0u) << t;
}

TEST(TdbTraces, WithoutTheVariableNoneOfThem) {
  const testkit::ProgramResult r = RunScenario(false);
  ASSERT_TRUE(r.started);
  ASSERT_FALSE(r.timed_out) << r.output;
  EXPECT_EQ(r.exit_code, 0x600Du) << r.output;
  for (const char* prefix : {"] tdb: ", "] tdbfn: ", "] tdbread: "}) EXPECT_EQ(CountIn(r.output, prefix), 0u) << r.output;
  // Shows that the scenario did reach the database, so the missing traces are not just a run that
  // did nothing.
  EXPECT_EQ(CountIn(r.output, "stand-in tdb: ran 'select 'KNRT'"), 3u) << r.output;
}

TEST(TdbTraces, RepeatingLinesStopAtTheirLimits) {
  const testkit::ProgramResult r = RunScenario(true, L"tdb_trace_limits");
  ASSERT_TRUE(r.started);
  ASSERT_FALSE(r.timed_out) << r.output;
  EXPECT_EQ(r.exit_code, 0x600Du) << r.output;
  // 401 lines for the 405 runs counted below: the tracing stops, the queries go on. Exact counts
  // catch a limit that acts too early as well as one that is gone.
  EXPECT_EQ(CountIn(r.output, "] tdb: 'select count(*) into % from 'MTSH'%' args "), 401u);
  EXPECT_EQ(CountIn(r.output, "stand-in tdb: ran 'select count(*)"), 405u);
  EXPECT_EQ(CountIn(r.output, "] tdbread: read of 12 bytes"), 20u);
  EXPECT_EQ(CountIn(r.output, "] tdbread: 8 bytes -> "), 60u);
  EXPECT_EQ(CountIn(r.output, "] tdb: create table 'TEAM'"), 40u);
}

}  // namespace
