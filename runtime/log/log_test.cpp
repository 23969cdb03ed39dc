/*
 * Checks the log through its public calls: line format, console and file output, event rings and
 * the thread registry. Name and ring belong to a thread, so tests that depend on them run their
 * body on a new thread and join it before looking at the result. The log file is shared by the
 * whole process: a file opened by one test stays in use until the next OpenLogFile.
 */
#include "runtime/log/log.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <string>
#include <thread>

#include "runtime/test_support/console_capture.h"
#include "tests/support/run_program.h"

namespace {

// The name field is at least six characters because Log pads it. "." doesn't match a line feed, so
// a full match also proves that the text is a single line.
const std::regex kLineShape(R"(\[ *[0-9]+\.[0-9]{4} [^\]]{6,}\] .*)");

TEST(LogFormat, LineHasTimeNameAndText) {
  char line[256];
  size_t n = FormatLogLine(line, sizeof line, 1.5, "host", "hello");
  EXPECT_EQ(std::string(line, n), "[   1.5000 host  ] hello\n");
  // Nine columns is a minimum: 12345.6789 takes ten, so the field grows and no digit is lost.
  n = FormatLogLine(line, sizeof line, 12345.67891, "gpu", "x");
  EXPECT_EQ(std::string(line, n), "[12345.6789 gpu   ] x\n");
}

TEST(LogFormat, LongThreadNameWidensTheBracket) {
  char line[256];
  size_t n = FormatLogLine(line, sizeof line, 0.25, "worker12", "text");
  EXPECT_EQ(std::string(line, n), "[   0.2500 worker12] text\n");
}

TEST(Log, WritesOneLineWithTheThreadName) {
  ConsoleCapture capture;
  std::thread([] {
    SetCurrentThreadName("vblank");
    Log("value %d", 42);
  }).join();
  const std::string text = capture.Text();
  ASSERT_FALSE(text.empty());
  EXPECT_TRUE(std::regex_match(text.substr(0, text.size() - 1), kLineShape)) << text;
  EXPECT_NE(text.find(" vblank] value 42\n"), std::string::npos) << text;
}

TEST(Log, UnnamedThreadLogsAsHost) {
  ConsoleCapture capture;
  std::thread([] { Log("plain"); }).join();
  EXPECT_NE(capture.Text().find(" host  ] plain\n"), std::string::npos);
}

TEST(Log, LongMessageIsCutAt2047Characters) {
  ConsoleCapture capture;
  Log("%s", std::string(3000, 'x').c_str());
  const std::string text = capture.Text();
  // Skips the prefix, whose length depends on the time and name, to count the message alone.
  // LogV's 2048-byte buffer keeps 2047 characters and a terminator.
  const size_t start = text.find("] ") + 2;
  ASSERT_EQ(text.back(), '\n');
  EXPECT_EQ(text.size() - 1 - start, 2047u);
}

TEST(Log, FileThatCannotBeCreatedStillLogsToConsole) {
  testkit::TempFolder dir;
  // fopen doesn't create parent folders, so this open fails and leaves no log file.
  const std::string missing = (dir.path() / "no such folder" / "x.log").string();
  ConsoleCapture capture;
  OpenLogFile(missing.c_str());
  Log("still here");
  EXPECT_NE(capture.Text().find("] still here\n"), std::string::npos);
}

TEST(Log, FileGetsTheSameLinesWithCrLf) {
  testkit::TempFolder dir;
  const std::string file = (dir.path() / "t.log").string();
  ConsoleCapture capture;
  OpenLogFile(file.c_str());
  Log("first");
  Log("second");
  const std::string console = capture.Text();
  OpenLogFile((dir.path() / "other.log").string().c_str());  // closes t.log
  std::string stored = testkit::ReadWholeFile(file);
  std::string expected;
  for (char c : console) {
    // The file is open in text mode, so each line feed is stored as CR LF, while the captured
    // console text is expected to hold bare line feeds.
    if (c == '\n') expected += '\r';
    expected += c;
  }
  EXPECT_EQ(stored, expected);
}

// kept is the smaller of recorded and 32, and first_a is recorded - kept: 100 events leave 32,
// starting at 68.
struct RingCase {
  uint32_t recorded;
  size_t kept;
  uint32_t first_a;
};

class EventRingTest : public ::testing::TestWithParam<RingCase> {};

TEST_P(EventRingTest, KeepsTheLast32OldestFirst) {
  const RingCase c = GetParam();
  std::thread([c] {
    for (uint32_t i = 0; i < c.recorded; ++i) RecordEvent("ev", i, i * 2);
    std::vector<EventEntry> events = EventsOldestFirst(CurrentEventRing());
    ASSERT_EQ(events.size(), c.kept);
    // front and back need a non-empty vector, and recorded - 1 would wrap around for 0.
    if (c.kept == 0) return;
    EXPECT_EQ(events.front().a, c.first_a);
    EXPECT_EQ(events.back().a, c.recorded - 1);
    for (size_t i = 1; i < events.size(); ++i) EXPECT_EQ(events[i].a, events[i - 1].a + 1);
  }).join();
}

INSTANTIATE_TEST_SUITE_P(Counts, EventRingTest,
                         ::testing::Values(RingCase{0, 0, 0}, RingCase{5, 5, 0},
                                           RingCase{32, 32, 0}, RingCase{33, 32, 1},
                                           RingCase{100, 32, 68}));

TEST(ThreadRegistry, NamedThreadsAppearUnnamedDoNot) {
  // The thread has ended before the registry is read; its entry must outlive it.
  std::thread([] { RegisterThread("named1"); }).join();
  std::thread([] { Log("not registered"); }).join();
  bool found = false;
  for (const RegisteredThread& t : RegisteredThreads()) {
    EXPECT_STRNE(t.name, "host");
    if (std::string(t.name) == "named1") found = t.handle != nullptr && t.id != 0;
  }
  EXPECT_TRUE(found);
}

}  // namespace
