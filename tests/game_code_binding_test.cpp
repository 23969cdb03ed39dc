// Binding the game's code as the host programs do it, with the stand-in
// game library of each game in a working folder of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>

#include "tests/support/run_program.h"
#include "tests/support/shader_archive_writer.h"
#include "tests/support/standin_game.h"

namespace {

struct Probe {
  testkit::TempFolder work;
  testkit::ProgramResult Run(const std::string& game, std::vector<std::wstring> args,
                             const std::wstring& scenario = L"") {
    testkit::ProgramOptions options;
    options.working_folder = work.path();
    options.args = std::move(args);
    // Without a scenario the variable isn't set here, so modes that never run the entry function
    // needn't name one.
    if (!scenario.empty()) options.set_env[L"GV_STANDIN_SCENARIO"] = scenario;
    // Widening character by character is enough for the plain ASCII game names: "vosk12" gives
    // binding_probe_vosk12.exe.
    const std::wstring exe = L"binding_probe_" + std::wstring(game.begin(), game.end()) + L".exe";
    return testkit::RunProgram(testkit::BuildBinFolder() / exe, options);
  }
};

// Cuts each line after its first "] "; a line without that mark is kept whole, so text printed
// outside the log still counts as a message.
std::vector<std::string> Messages(const std::string& output) {
  std::vector<std::string> out;
  for (const std::string& line : testkit::SplitLines(output)) {
    const size_t end = line.find("] ");
    out.push_back(end == std::string::npos ? line : line.substr(end + 2));
  }
  return out;
}

// Compares whole messages, so the padding in front of a summary count must match too.
bool Has(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

class Binding : public ::testing::TestWithParam<std::string> {
 protected:
  std::string Other() const { return GetParam() == "vosk12" ? "dravik12" : "vosk12"; }
};

// Covers the same folder twice: first with the archive the install writes by itself, which holds
// no shaders, then with one of two entries.
TEST_P(Binding, GoodLibraryIsBoundWithItsShaderCount) {
  Probe p;
  testkit::InstallStandinCode(GetParam(), p.work.path());
  testkit::ProgramResult r = p.Run(GetParam(), {L"load"});
  EXPECT_EQ(r.exit_code, 0u) << r.output;
  const std::vector<std::string> lines = Messages(r.output);
  ASSERT_EQ(lines.size(), 1u) << r.output;
  // rfind with position 0 is a prefix test; the rest of the message isn't pinned.
  EXPECT_EQ(lines[0].rfind("game code at ", 0), 0u);
  EXPECT_NE(lines[0].find(", 0 shaders"), std::string::npos);

  testkit::InstallStandinCode(GetParam(), p.work.path(),
                              testkit::MakeShaderArchive({{7, "vs"}, {3, "ps"}}));
  r = p.Run(GetParam(), {L"load"});
  EXPECT_EQ(r.exit_code, 0u) << r.output;
  EXPECT_NE(r.output.find(", 2 shaders"), std::string::npos) << r.output;
}

TEST_P(Binding, LibraryOfTheOtherGameIsRefused) {
  Probe p;
  testkit::InstallStandinCode(Other(), p.work.path());
  const testkit::ProgramResult r = p.Run(GetParam(), {L"load"});
  EXPECT_EQ(r.exit_code, 1u);
  // Comparing the whole list also proves that nothing else was logged before or after the refusal.
  EXPECT_EQ(Messages(r.output),
            std::vector<std::string>{
                "the game's code was made for another version. Galvoran makes it again."});
}

// Nothing is installed, so the working folder has no code\game_code.dll to load.
TEST_P(Binding, MissingLibraryIsReportedWithTheSystemError) {
  Probe p;
  const testkit::ProgramResult r = p.Run(GetParam(), {L"load"});
  EXPECT_EQ(r.exit_code, 1u);
  const std::vector<std::string> lines = Messages(r.output);
  ASSERT_EQ(lines.size(), 1u) << r.output;
  // The error number is left open and only the text on both sides of it is checked.
  EXPECT_EQ(lines[0].rfind("the game's code (code\\game_code.dll) can't be loaded: error ", 0), 0u);
  EXPECT_NE(lines[0].find(". Galvoran makes it."), std::string::npos);
}

struct ArchiveCase {
  const char* what;
  std::string bytes;  // empty: no shaders.bin at all
  bool readable;
};

// The smallest archive that is accepted: the 8-byte mark followed by 24 zero bytes, 32 in all.
std::string HeaderOnly() {
  std::string h(32, '\0');
  std::memcpy(h.data(), "GVSHADE1", 8);
  return h;
}

class ShaderArchiveFile : public ::testing::TestWithParam<ArchiveCase> {};

TEST_P(ShaderArchiveFile, DecidesWhetherBindingSucceeds) {
  Probe p;
  testkit::InstallStandinCode("vosk12", p.work.path());
  const std::filesystem::path file = p.work.path() / L"code" / L"shaders.bin";
  // Takes away whatever archive the install left, so that the "missing" case truly has none;
  // removing an absent file is no error here.
  std::filesystem::remove(file);
  if (!GetParam().bytes.empty()) testkit::WriteWholeFile(file, GetParam().bytes);
  const testkit::ProgramResult r = p.Run("vosk12", {L"load"});
  const std::vector<std::string> lines = Messages(r.output);
  ASSERT_EQ(lines.size(), 1u) << r.output;
  if (GetParam().readable) {
    EXPECT_EQ(r.exit_code, 0u) << GetParam().what;
    EXPECT_NE(lines[0].find(", 0 shaders"), std::string::npos) << lines[0];
  } else {
    EXPECT_EQ(r.exit_code, 1u) << GetParam().what;
    EXPECT_EQ(lines[0], "the game's shaders (code\\shaders.bin) can't be read") << GetParam().what;
  }
}

// The sizes sit around the 32-byte header: 32 binds, while 33 and 8 are refused, as is a file that
// isn't there.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShaderArchiveFile,
    ::testing::Values(ArchiveCase{"exactly 32 bytes, no entries", HeaderOnly(), true},
                      ArchiveCase{"one byte too long", HeaderOnly() + "x", false},
                      ArchiveCase{"shorter than its header", "GVSHADE1", false},
                      ArchiveCase{"missing", "", false}));

// The hooks read guest records from their registers, so the probe tells
// which body each slot holds instead of calling hooks with made-up registers;
// the slots that hold the game's body are called and answer as it does.
TEST_P(Binding, EveryHookSlotHoldsAHostHookOrTheGameBody) {
  // The probe's exit code in this mode is the number of slots whose game body answered wrongly, so
  // 0 means all of those calls agreed.
  Probe p;
  testkit::InstallStandinCode(GetParam(), p.work.path());
  const testkit::ProgramResult r = p.Run(GetParam(), {L"hooks"});
  EXPECT_EQ(r.exit_code, 0u) << r.output;  // no game-body slot answered otherwise
  const std::vector<std::string> lines = Messages(r.output);
  const bool game_a = GetParam() == "vosk12";
  // The functions without a game body have host replacements in both builds.
  const char* replacements_a[] = {"354 (827819A8)", "355 (82781AB8)", "356 (82781B50)", "358 (827BDEE8)"};
  // The first number is the slot in the host table, 9 plus the import count plus the hook's index,
  // so adding an import shifts these numbers; the address in brackets stays.
  const char* replacements_b[] = {"419 (82FDA188)", "420 (82FDA298)", "421 (82FDA330)", "423 (830590C0)"};
  for (const char* slot : game_a ? replacements_a : replacements_b) {
    EXPECT_TRUE(Has(lines, std::string("probe: slot ") + slot + " holds a host hook")) << slot << r.output;
  }
  // placeholders starts at 99 so that a missing count line fails the check for 0 instead of
  // passing by default.
  size_t hooks = 0, bodies = 0, placeholders = 99;
  for (const std::string& line : lines) {
    // On other lines sscanf stops before its first number and leaves the three values as they
    // were.
    std::sscanf(line.c_str(), "probe: hook slots: %zu host hooks, %zu game bodies, %zu placeholders", &hooks, &bodies,
                &placeholders);
  }
  EXPECT_EQ(placeholders, 0u) << r.output;
  // Only the sum is fixed, so a slot may move from the game's body to a host hook without changing
  // this test.
  EXPECT_EQ(hooks + bodies, game_a ? 188u : 110u) << r.output;
  EXPECT_TRUE(Has(lines, "unimplemented imports called: 0 distinct")) << r.output;
}

// The entry function's r3 becomes the exit code, which shows that the scenario name reached the
// library; an unknown name gives a code of its own.
TEST_P(Binding, EntryScenarioChoosesTheResult) {
  Probe p;
  testkit::InstallStandinCode(GetParam(), p.work.path());
  EXPECT_EQ(p.Run(GetParam(), {L"entry"}, L"exit_code").exit_code, 0x1234u);
  EXPECT_EQ(p.Run(GetParam(), {L"entry"}, L"no_such_scenario").exit_code, 0xC0DE0000u);
}

INSTANTIATE_TEST_SUITE_P(Games, Binding, ::testing::Values("vosk12", "dravik12"));

// The log shows the first 50 calls of an import and the summary counts them all, so 51 calls is
// the least that tells the two apart.
TEST(CountedStub, FiftyOneCallsGiveTheCutAndTheSummaryRow) {
  Probe p;
  testkit::InstallStandinCode("vosk12", p.work.path());
  const testkit::ProgramResult r = p.Run("vosk12", {L"entry"}, L"counted_stub");
  EXPECT_EQ(r.exit_code, 0u) << r.output;
  std::vector<std::string> calls;
  for (const std::string& line : Messages(r.output))
    if (line.rfind("import XamShowFriendsUI ", 0) == 0) calls.push_back(line);
  ASSERT_EQ(calls.size(), 50u);
  // The note must end the 50th line: its position equals the line's length minus its own. The 49th
  // line, index 48, must not have it yet.
  EXPECT_EQ(calls.back().find("  (further calls only counted)"),
            calls.back().size() - std::string("  (further calls only counted)").size());
  EXPECT_EQ(calls[48].find("further"), std::string::npos);
  const std::vector<std::string> lines = Messages(r.output);
  EXPECT_TRUE(Has(lines, "unimplemented imports called: 1 distinct"));
  // Counts are right-aligned in ten columns, hence eight spaces before 51 and nine before a single
  // digit.
  EXPECT_TRUE(Has(lines, "        51  XamShowFriendsUI"));
}

// Each search starts where the one before it matched, which checks the order as well: the bug
// check's arguments, the summary, then the crash line.
TEST(FatalImports, KeBugCheckExLogsItsArgumentsAndTheSummaryAndStops) {
  Probe p;
  testkit::InstallStandinCode("vosk12", p.work.path());
  const testkit::ProgramResult r = p.Run("vosk12", {L"entry"}, L"bug_check");
  // 3 is the exit code the C runtime's abort gives.
  EXPECT_EQ(r.exit_code, 3u) << r.output;
  const std::vector<std::string> lines = Messages(r.output);
  const auto bug = std::find(lines.begin(), lines.end(),
                             "KeBugCheckEx(0000DEAD, 00000001, 00000002, 00000003, 00000004) "
                             "called from 82240108");
  ASSERT_NE(bug, lines.end()) << r.output;
  const auto summary = std::find(bug, lines.end(), "unimplemented imports called: 1 distinct");
  ASSERT_NE(summary, lines.end()) << r.output;
  EXPECT_TRUE(Has(lines, "         1  XamShowFriendsUI"));
  const auto crash =
      std::find(summary, lines.end(), "=== CRASH: the program stopped itself: abort ===");
  ASSERT_NE(crash, lines.end()) << r.output;
  // The fatal stop prints the summary a second time.
  EXPECT_NE(std::find(crash, lines.end(), "unimplemented imports called: 1 distinct"), lines.end())
      << r.output;
}

// The host programs themselves bind the stand-in of their own game and refuse
// the other game's (the next start-up step decides the rest).
class HostProgramBinding : public ::testing::TestWithParam<std::string> {};

TEST_P(HostProgramBinding, BindsItsOwnGamesLibraryAndRefusesTheOther) {
  const std::string game = GetParam();
  const std::wstring exe = std::wstring(game.begin(), game.end()) + L".exe";
  {
    testkit::TempFolder work;
    testkit::InstallStandinCode(game, work.path());
    testkit::ProgramOptions options;
    options.working_folder = work.path();
    const testkit::ProgramResult r = testkit::RunProgram(testkit::BuildBinFolder() / exe, options);
    // The exit code isn't checked in this half, because start-up goes on after the binding and may
    // end either way.
    bool bound = false;
    for (const std::string& line : Messages(r.output))
      bound = bound || (line.rfind("game code at ", 0) == 0 && line.find(", 0 shaders") != std::string::npos);
    EXPECT_TRUE(bound) << r.output;
  }
  {
    // A fresh folder keeps the first run's library and any files it wrote out of the second run.
    testkit::TempFolder work;
    testkit::InstallStandinCode(game == "vosk12" ? "dravik12" : "vosk12", work.path());
    testkit::ProgramOptions options;
    options.working_folder = work.path();
    const testkit::ProgramResult r = testkit::RunProgram(testkit::BuildBinFolder() / exe, options);
    EXPECT_EQ(r.exit_code, 1u);
    const std::vector<std::string> lines = Messages(r.output);
    ASSERT_FALSE(lines.empty());
    // The host may log other lines first, so only the last one is compared; it shows that start-up
    // went no further than the refusal.
    EXPECT_EQ(lines.back(), "the game's code was made for another version. Galvoran makes it again.");
  }
}

INSTANTIATE_TEST_SUITE_P(Games, HostProgramBinding, ::testing::Values("vosk12", "dravik12"));

// Needs tables-entry, since indirect calls look their target up in guest memory. The result is 40
// raised by one twice: 41 from the direct call, 42 through CallR3.
TEST(IndirectCalls, ReachTheLibrarysFunctionsThroughSlotZero) {
  Probe p;
  testkit::InstallStandinCode("vosk12", p.work.path());
  const testkit::ProgramResult r = p.Run("vosk12", {L"tables-entry"}, L"indirect_calls");
  EXPECT_EQ(r.exit_code, 42u) << r.output;
  // No trace switch is set by this test, and "trace" would also match the "tracelr" lines.
  EXPECT_EQ(r.output.find("trace"), std::string::npos);
}

struct TraceCase {
  std::map<std::wstring, std::wstring> env;
  std::vector<std::string> lines;  // each must be logged
  const char* absent;              // must not be logged
};
class IndirectCallTrace : public ::testing::TestWithParam<TraceCase> {};

TEST_P(IndirectCallTrace, LogsTheChosenCalls) {
  Probe p;
  testkit::InstallStandinCode("vosk12", p.work.path());
  testkit::ProgramOptions options;
  options.working_folder = p.work.path();
  options.args = {L"tables-entry"};
  // The case's switches are copied in first and the scenario is added after them, so a case can't
  // replace the scenario by accident.
  options.set_env = GetParam().env;
  options.set_env[L"GV_STANDIN_SCENARIO"] = L"indirect_calls";
  const testkit::ProgramResult r =
      testkit::RunProgram(testkit::BuildBinFolder() / L"binding_probe_vosk12.exe", options);
  // Tracing must not disturb the calls: the result is the same 42 as without it.
  EXPECT_EQ(r.exit_code, 42u) << r.output;
  const std::vector<std::string> lines = Messages(r.output);
  for (const std::string& want : GetParam().lines) EXPECT_TRUE(Has(lines, want)) << want << "\n" << r.output;
  EXPECT_EQ(r.output.find(GetParam().absent), std::string::npos) << r.output;
}

INSTANTIATE_TEST_SUITE_P(
    Switches, IndirectCallTrace,
    ::testing::Values(
        // AddOne is called twice: once directly (r3 40), once through CallR3 (r3 41).
        TraceCase{{{L"VOSK_TRACE", L"0x82240200"}},
                  {"trace 82240200: r3=00000028 r4=00000000 r5=00000000 r6=00000000 lr=00000000",
                   "trace 82240200: r3=00000029 r4=00000029 r5=00000000 r6=00000000 lr=00000000"},
                  "[r3]"},
        TraceCase{{{L"VOSK_TRACELR", L"0"}},
                  {"tracelr 00000000: 82240200(00000028, 00000000) -> 00000029",
                   "tracelr 00000000: 82240300(82240200, 00000029) -> 0000002A"},
                  "trace "},
        TraceCase{{{L"VOSK_TRACELR", L""}}, {}, "tracelr"},
        TraceCase{{{L"VOSK_TRACELR", L"1-ffffffff"}}, {}, "tracelr"}));

// The game comes last with a default, so only a case for the other game has to name it.
struct BadCall {
  std::vector<std::wstring> args;
  const wchar_t* scenario;
  const char* line;
  const char* game = "vosk12";
};
class BadIndirectCall : public ::testing::TestWithParam<BadCall> {};

TEST_P(BadIndirectCall, StopsTheThreadWithAnIllegalInstruction) {
  Probe p;
  testkit::InstallStandinCode(GetParam().game, p.work.path());
  const testkit::ProgramResult r = p.Run(GetParam().game, GetParam().args, GetParam().scenario);
  // C000001D is the Windows code for an illegal instruction; the probe's exception filter ends the
  // process with the exception's own code, which makes it visible here.
  EXPECT_EQ(r.exit_code, 0xC000001Du) << r.output;
  EXPECT_TRUE(Has(Messages(r.output), GetParam().line)) << r.output;
}

// The "call" cases load no module and carry the lr the probe sets, 82001234; the "entry" case
// fails inside the running library, where lr is still 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadIndirectCall,
    ::testing::Values(
        BadCall{{L"entry"}, L"bad_indirect_call",
                "indirect call to 82240404 (lr 00000000): no recompiled function there"},
        // No host thunk was handed out yet.
        BadCall{{L"call", L"8E000000"}, L"",
                "indirect call to 8E000000 (lr 82001234): no recompiled function there"},
        // Not a code address of any module.
        BadCall{{L"call", L"8329A4E8"}, L"",
                "indirect call to 8329A4E8 (lr 82001234): no recompiled function there"},
        // Game A's second module (its first D3D entry) is no code of game B's.
        BadCall{{L"call", L"88090190"}, L"",
                "indirect call to 88090190 (lr 82001234): no recompiled function there", "dravik12"}));

}  // namespace
