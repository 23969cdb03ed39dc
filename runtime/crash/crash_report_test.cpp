// Crash reports as the launcher sees them: the scenario program ends in the
// named way, and its output and exit code are checked.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "tests/support/run_program.h"

namespace {

struct Ending {
  testkit::ProgramResult result;
  // The log lines without time and name, and without the summary of
  // unimplemented imports that every crash ends with.
  std::vector<std::string> messages;
  size_t summaries = 0;
};

// Runs crash_scenario.exe with the scenario name as its only argument and sorts its output: each
// log line loses its prefix, the import summary is counted and dropped, and lines of another shape
// are skipped. For example "[  0.1234 deep  ] abort" gives the message "abort".
Ending RunScenario(const wchar_t* name, unsigned timeout_ms = 60000) {
  testkit::ProgramOptions options;
  options.args = {name};
  options.timeout_ms = timeout_ms;
  Ending e;
  e.result = testkit::RunProgram(testkit::BuildBinFolder() / "crash_scenario.exe", options);
  // Just one space after the bracket belongs to the prefix, so the indentation of report lines
  // stays in the message.
  const std::regex shape(R"(\[ *[0-9]+\.[0-9]{4} [^\]]+\] (.*))");
  const std::regex count_line(R"( {2} *[0-9]+  \S+)");
  bool in_summary = false;
  for (const std::string& line : testkit::SplitLines(e.result.output)) {
    std::smatch m;
    if (!std::regex_match(line, m, shape)) continue;
    const std::string message = m[1];
    if (message.rfind("unimplemented imports called: ", 0) == 0) {
      ++e.summaries;
      in_summary = true;
      continue;
    }
    // Count lines are dropped only directly below the summary heading; the first other message
    // ends the summary, so similar text elsewhere is kept.
    if (in_summary && std::regex_match(message, count_line)) continue;
    in_summary = false;
    e.messages.push_back(message);
  }
  return e;
}

// Compares whole lines and gives the first match. A missing line gives lines.size(), so check the
// index against the size before using it.
size_t IndexOf(const std::vector<std::string>& lines, const std::string& text) {
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i] == text) return i;
  }
  return lines.size();
}

size_t CountStartingWith(const std::vector<std::string>& lines, const std::string& prefix) {
  size_t n = 0;
  for (const std::string& l : lines) n += l.rfind(prefix, 0) == 0;
  return n;
}

// Frames, then the event heading; every frame line has one of the two forms.
void ExpectFramesBefore(const std::vector<std::string>& lines, size_t first, size_t heading) {
  // A failed ASSERT returns from this helper only; the calling test goes on.
  ASSERT_LT(first, heading);
  // Accepts "  frame  0: RVA 1A2B" and "  frame  1: name.dll+1F". A frame outside every module
  // also fits, as "?+1F".
  const std::regex frame(R"(  frame +[0-9]+: (RVA [0-9A-F]+|[^ +]+\+[0-9A-F]+))");
  for (size_t i = first; i < heading; ++i) EXPECT_TRUE(std::regex_match(lines[i], frame)) << lines[i];
  // Two frames prove that the walk got past the first function to a caller.
  EXPECT_GE(heading - first, 2u);
  EXPECT_EQ(lines[first].rfind("  frame  0: RVA ", 0), 0u) << lines[first];  // in the program
}

// The scenario writes to offset 50000010 of reserved guest memory, so the report must give the
// guest address and not the host pointer.
TEST(CrashReport, GuestWriteToAnUncommittedPageNamesTheGuestAddress) {
  Ending e = RunScenario(L"guest-write");
  ASSERT_TRUE(e.result.started);
  EXPECT_EQ(e.result.exit_code, 0xC0000005u) << e.result.output;
  const auto& m = e.messages;
  const size_t head = IndexOf(m, "  guest write at 50000010 (page not committed)");
  ASSERT_LT(head, m.size()) << e.result.output;
  // head is unsigned, so it must be at least 1 before head - 1 is used.
  ASSERT_GE(head, 1u);
  EXPECT_TRUE(std::regex_match(m[head - 1],
                               std::regex("=== CRASH: exception C0000005 at host [0-9a-f]+ ===")))
      << m[head - 1];
  const size_t events = IndexOf(m, "  last events on this thread (oldest first):");
  ExpectFramesBefore(m, head + 1, events);
  // 34 events recorded: the ring holds the last 32, oldest first (the
  // summary of unimplemented imports may follow them).
  ASSERT_GE(m.size(), events + 33) << e.result.output;
  // Index events + 33 is the first line after the 32 events; another guest call there would mean
  // that the ring kept too many.
  if (m.size() > events + 33) {
    EXPECT_NE(m[events + 33].rfind("    guest call", 0), 0u);
  }
  for (int i = 0; i < 32; ++i) {
    char expected[64];
    // Events are numbered from 0 to 33 and the first two have been overwritten: i = 0 expects
    // 82000002 00000002, i = 31 expects 82000021 00000021.
    snprintf(expected, sizeof expected, "    guest call               %08X %08X",
             0x82000000 + i + 2, i + 2);
    EXPECT_EQ(m[events + 1 + i], expected);
  }
}

TEST(CrashReport, HostFaultsAreNamedAsHostAddresses) {
  Ending e = RunScenario(L"host-read");
  EXPECT_EQ(e.result.exit_code, 0xC0000005u) << e.result.output;
  EXPECT_LT(IndexOf(e.messages, "  host read at 0000000000000018 (outside guest memory)"),
            e.messages.size())
      << e.result.output;
}

TEST(CrashReport, TrapAfterABadIndirectCallEndsWithItsCodeAndTheEvent) {
  Ending e = RunScenario(L"bad-indirect-call");
  EXPECT_EQ(e.result.exit_code, 0xC000001Du) << e.result.output;
  ASSERT_FALSE(e.messages.empty());
  EXPECT_TRUE(std::regex_match(e.messages[0],
                               std::regex("=== CRASH: exception C000001D at host [0-9a-f]+ ===")));
  // An illegal instruction is no memory access, so no line may name a guest address.
  EXPECT_EQ(CountStartingWith(e.messages, "  guest "), 0u);
  const size_t events = IndexOf(e.messages, "  last events on this thread (oldest first):");
  // If the heading is missing, events equals the size and this fails before events + 1 or events +
  // 2 is read.
  ASSERT_LE(events + 3, e.messages.size()) << e.result.output;
  EXPECT_EQ(e.messages[events + 1], "    indirect call            82100000 82000400");
  EXPECT_EQ(e.messages[events + 2], "    bad indirect call        82345678 82001234");
  EXPECT_EQ(e.summaries, 1u);
}

// The crashing thread holds the log mutex: the report is written anyway,
// summary included, and the process ends with the exception code.
TEST(CrashReport, FaultWhileTheThreadHoldsTheLogIsStillReported) {
  Ending e = RunScenario(L"fault-while-logging", 30000);
  // A report that blocked on its own thread's mutex would show up here as a timeout after 30
  // seconds.
  ASSERT_FALSE(e.result.timed_out) << e.result.output;
  EXPECT_EQ(e.result.exit_code, 0xC0000005u) << e.result.output;
  EXPECT_LT(IndexOf(e.messages, "  host write at 0000000000000028 (outside guest memory)"),
            e.messages.size())
      << e.result.output;
  const size_t events = IndexOf(e.messages, "  last events on this thread (oldest first):");
  ASSERT_LE(events + 3, e.messages.size()) << e.result.output;
  EXPECT_EQ(e.messages[events + 2], "    guest call               82000001 00000001");
  EXPECT_EQ(e.summaries, 1u) << e.result.output;
  EXPECT_EQ(CountStartingWith(e.messages, "this line"), 0u);
}

// Another thread holds the log mutex for good: the report's lines wait a
// bounded time, the summary after them doesn't hang, and the stop ends with 3.
TEST(CrashReport, FatalStopWhileAnotherThreadHoldsTheLogStillEnds) {
  Ending e = RunScenario(L"stop-while-log-held", 30000);
  ASSERT_FALSE(e.result.timed_out) << e.result.output;
  EXPECT_EQ(e.result.exit_code, 3u) << e.result.output;
  EXPECT_LT(IndexOf(e.messages, "=== CRASH: the program stopped itself: the log is held elsewhere ==="),
            e.messages.size())
      << e.result.output;
  EXPECT_LT(IndexOf(e.messages, "  last events on this thread (oldest first):"), e.messages.size());
  EXPECT_EQ(e.summaries, 1u) << e.result.output;
}

// A stack overflow leaves too little stack for the usual filter; the report
// still comes, with that thread's name and events, and the exception's code.
TEST(CrashReport, StackOverflowIsReportedWithItsCode) {
  Ending e = RunScenario(L"stack-overflow", 30000);
  ASSERT_FALSE(e.result.timed_out) << e.result.output;
  EXPECT_EQ(e.result.exit_code, 0xC00000FDu) << e.result.output;
  ASSERT_FALSE(e.messages.empty()) << e.result.output;
  EXPECT_TRUE(std::regex_match(e.messages[0],
                               std::regex("=== CRASH: exception C00000FD at host [0-9a-f]+ ===")))
      << e.result.output;
  // Thread names stand in the prefix that RunScenario removes, so this searches the raw output.
  // The padded name shows that the heading was logged under the overflowing thread's name.
  EXPECT_NE(e.result.output.find(" deep  ] === CRASH"), std::string::npos) << e.result.output;
  const size_t events = IndexOf(e.messages, "  last events on this thread (oldest first):");
  ASSERT_LT(events + 1, e.messages.size()) << e.result.output;
  EXPECT_EQ(e.messages[events + 1], "    guest call               82000100 00000007");
  EXPECT_EQ(e.summaries, 1u) << e.result.output;
}

struct FatalCase {
  const wchar_t* scenario;
  const char* reason;
};

class FatalStops : public ::testing::TestWithParam<FatalCase> {};

// Runs once for each FatalCase. The heading must match in full and appear once, so a stop that
// leads into another, such as an abort, may not add a second report.
TEST_P(FatalStops, ReportTheReasonAndEndWithExitCode3) {
  Ending e = RunScenario(GetParam().scenario);
  EXPECT_EQ(e.result.exit_code, 3u) << e.result.output;
  const std::string head =
      std::string("=== CRASH: the program stopped itself: ") + GetParam().reason + " ===";
  const size_t at = IndexOf(e.messages, head);
  ASSERT_LT(at, e.messages.size()) << e.result.output;
  EXPECT_EQ(CountStartingWith(e.messages, "=== CRASH"), 1u) << e.result.output;
  const size_t events = IndexOf(e.messages, "  last events on this thread (oldest first):");
  ExpectFramesBefore(e.messages, at + 1, events);
}

// A std::exception adds its what() text to the reason; a thrown int has none, so its reason ends
// at the general words.
INSTANTIATE_TEST_SUITE_P(
    Cases, FatalStops,
    ::testing::Values(
        FatalCase{L"throw-std", "an exception nothing caught: the disc tray is open"},
        FatalCase{L"throw-int", "an exception nothing caught"}, FatalCase{L"abort", "abort"},
        FatalCase{L"pure-virtual", "a call of a pure virtual function"},
        FatalCase{L"fatal-stop", "the guest asked for it"}));

// One event releases both threads to call abort at nearly the same time. The outcome depends on
// timing, so the scenario runs three times.
TEST(CrashReport, TwoThreadsAbortingAtOnceGiveOneReport) {
  for (int run = 0; run < 3; ++run) {
    Ending e = RunScenario(L"two-aborts");
    EXPECT_EQ(e.result.exit_code, 3u) << e.result.output;
    EXPECT_EQ(CountStartingWith(e.messages, "=== CRASH: the program stopped itself: abort ==="),
              1u)
        << e.result.output;
  }
}

TEST(ThreadStacks, DumpsRunningNamedThreadsAndSkipsEndedOnes) {
  Ending e = RunScenario(L"dump-stacks");
  ASSERT_FALSE(e.result.timed_out);
  // The logging thread's own lines come between the dump's lines.
  std::erase_if(e.messages, [](const std::string& l) { return l.rfind("logger line ", 0) == 0; });
  EXPECT_EQ(e.result.exit_code, 0u) << e.result.output;
  // The logger may still write after this line, which is why its lines are removed before the last
  // message is checked.
  EXPECT_EQ(e.messages.empty() ? "" : e.messages.back(), "dumps done");
  // The scenario dumps the stacks 20 times, so each running thread has 20 headings.
  EXPECT_EQ(CountStartingWith(e.messages, "thread 'sleeper' (host id "), 20u);
  EXPECT_EQ(CountStartingWith(e.messages, "thread 'logger' (host id "), 20u);
  EXPECT_EQ(CountStartingWith(e.messages, "thread 'ended'"), 0u);
  EXPECT_EQ(CountStartingWith(e.messages, "=== CRASH"), 0u);
  // Each thread heading is followed by its frames.
  const std::regex heading(R"(thread '(sleeper|logger)' \(host id [0-9]+\):)");
  // Stops one short of the end so that i + 1 is valid. Any form of frame 0 will do, as a sleeping
  // thread can be inside a system module.
  for (size_t i = 0; i + 1 < e.messages.size(); ++i) {
    if (std::regex_match(e.messages[i], heading)) {
      EXPECT_EQ(e.messages[i + 1].rfind("  frame  0: ", 0), 0u) << e.messages[i + 1];
    }
  }
}

}  // namespace
