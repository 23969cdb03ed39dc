#include "services/fs/thread_sampler.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <string>
#include <thread>

#include "runtime/test_support/console_capture.h"
#include "services/fs/unwind_tables.h"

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

TEST(ThreadSampler, ReportsTheFunctionAStandInThreadSpinsIn) {
  ConsoleCapture capture;
  std::atomic<bool> stop{false};
  std::atomic<bool> started{false};
  std::thread spinner([&] {
    StartThreadSampler(GetCurrentThreadId(), 4242);
    started = true;
    SpinInNamedFunction(&stop);
  });
  while (!started) Sleep(1);
  // The first sampler of a process starts the symbol service first (about a
  // second under Wine); spin long enough to be sampled after that.
  Sleep(2500);
  stop = true;
  spinner.join();

  // The sampler notices the end of the thread and reports its last period.
  std::string text;
  for (int i = 0; i < 1500; ++i) {
    text = capture.Text();
    if (text.find("] sample thread 4242: 0 samples") != std::string::npos) break;
    if (text.find("] sample thread 4242 chain ") != std::string::npos) break;
    Sleep(10);
  }
  const size_t head = text.find("] sample thread 4242: ");
  ASSERT_NE(head, std::string::npos) << text;
  const unsigned samples = std::stoul(text.substr(head + 22));
  EXPECT_GT(samples, 20u) << text;
  EXPECT_NE(text.find("] sample thread 4242 self "), std::string::npos) << text;
  EXPECT_NE(text.find("] sample thread 4242 incl "), std::string::npos) << text;
  // The spinning function is the hottest one (mingw code has no symbols the
  // debugger service reads, so its name may print as "?").
  const size_t self = text.find("] sample thread 4242 self ");
  const double share = std::stod(text.substr(self + 26));
  EXPECT_GT(share, 50.0) << text;
}

}  // namespace
