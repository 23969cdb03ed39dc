#include "services/sampler/thread_sampler.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <string>
#include <thread>

#include "runtime/test_support/console_capture.h"
#include "services/sampler/unwind_tables.h"

namespace {

struct ListCase {
  const char* value;
  std::vector<std::string> entries;
};

class SampleListParsing : public ::testing::TestWithParam<ListCase> {};

TEST_P(SampleListParsing, SplitsAtEveryComma) {
  EXPECT_EQ(ParseSampleList(GetParam().value), GetParam().entries) << GetParam().value;
}

INSTANTIATE_TEST_SUITE_P(Values, SampleListParsing,
                         ::testing::Values(ListCase{"", {}}, ListCase{"1,gpu", {"1", "gpu"}},
                                           ListCase{"a,,b", {"a", "", "b"}},
                                           ListCase{"a,", {"a"}}, ListCase{",a", {"", "a"}},
                                           ListCase{"vblank", {"vblank"}}));

TEST(SampleList, MatchesIdsInDecimalAndNamesExactly) {
  const std::vector<std::string> list = ParseSampleList("1,gpu");
  EXPECT_TRUE(SampleListMatches(list, 1, nullptr));
  EXPECT_TRUE(SampleListMatches(list, 7, "gpu"));
  EXPECT_TRUE(SampleListMatches(list, 1, "audio")) << "the id alone is enough";
  EXPECT_FALSE(SampleListMatches(list, 2, nullptr));
  EXPECT_FALSE(SampleListMatches(list, 10, "vblank"));
  const std::vector<std::string> upper = ParseSampleList("Gpu");
  EXPECT_FALSE(SampleListMatches(upper, 1, "gpu"));
  EXPECT_FALSE(SampleListMatches(ParseSampleList("01"), 1, nullptr));
}

// A function with a frame of its own, so its unwind entry exists.
__attribute__((noinline)) uint64_t SpinInNamedFunction(std::atomic<bool>* stop) {
  volatile uint64_t sum = 0;
  while (!stop->load(std::memory_order_relaxed)) {
    for (int i = 0; i < 1000; ++i) sum = sum + static_cast<uint64_t>(i) * 3;
  }
  return sum;
}

TEST(UnwindTables, FindsTheFunctionOfAnAddressInsideIt) {
  UnwindTables tables;
  tables.Capture();
  EXPECT_GT(tables.ModuleCount(), 1u);
  const uint64_t start = reinterpret_cast<uint64_t>(&SpinInNamedFunction);
  EXPECT_EQ(FunctionStart(tables, start + 8), start);
  EXPECT_EQ(FunctionStart(tables, 0x10), 0x10u) << "no module: kept unchanged";
}

// The first report of a period with more than 20 samples, or empty.
std::string FirstFullReport(const std::string& text) {
  const std::string head = "] sample thread 4242: ";
  for (size_t at = text.find(head); at != std::string::npos; at = text.find(head, at + 1)) {
    if (std::stoul(text.substr(at + head.size())) > 20) return text.substr(at);
  }
  return {};
}

TEST(ThreadSampler, ReportsTheFunctionAStandInThreadSpinsIn) {
  ConsoleCapture capture;
  std::atomic<bool> stop{false};
  std::atomic<bool> started{false};
  std::thread spinner([&] {
    // Reports every 500 ms, so the test needn't guess how long the symbol
    // service takes to start (about a second under Wine, more under load).
    StartThreadSampler(GetCurrentThreadId(), 4242, 500);
    started = true;
    SpinInNamedFunction(&stop);
  });
  while (!started) Sleep(1);
  std::string report;
  for (int i = 0; i < 6000 && report.empty(); ++i) {
    Sleep(10);
    report = FirstFullReport(capture.Text());
  }
  stop = true;
  spinner.join();
  ASSERT_FALSE(report.empty()) << capture.Text();
  // The report's lines follow its head line; wait for them to be written.
  for (int i = 0; i < 500; ++i) {
    report = FirstFullReport(capture.Text());
    if (report.find("] sample thread 4242 incl ") != std::string::npos) break;
    Sleep(10);
  }
  EXPECT_NE(report.find("] sample thread 4242 self "), std::string::npos) << report;
  EXPECT_NE(report.find("] sample thread 4242 incl "), std::string::npos) << report;
  // The spinning function is the hottest one (mingw code has no symbols the
  // debugger service reads, so its name may print as "?").
  const size_t self = report.find("] sample thread 4242 self ");
  ASSERT_NE(self, std::string::npos);
  const double share = std::stod(report.substr(self + 26));
  EXPECT_GT(share, 50.0) << report;
}

}  // namespace
