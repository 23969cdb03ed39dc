#include "gpu/video/watchdog.h"

#include <gtest/gtest.h>

namespace {

constexpr int64_t kSecond = 1000000000LL;

TEST(Watchdog, SilentBeforeTheFirstPresent) {
  bool reported = false;
  EXPECT_FALSE(WatchdogShouldReport(0, 100 * kSecond, reported));
}

// Looks every second at a stall that starts at second 10, then presents resume.
TEST(Watchdog, OneReportPerStallReArmedBySecondOfPresents) {
  bool reported = false;
  const int64_t last = 10 * kSecond;
  struct Step { int64_t now, last; bool report; } steps[] = {
      {last + 1 * kSecond, last, false},   {last + 3 * kSecond, last, false},  // exactly 3 s: not yet
      {last + 3 * kSecond + 1, last, true},                                    // past 3 s
  };
  for (const Step& s : steps) EXPECT_EQ(WatchdogShouldReport(s.last, s.now, reported), s.report) << s.now;
  reported = true;  // the loop sets it after its report
  EXPECT_FALSE(WatchdogShouldReport(last, last + 5 * kSecond, reported));
  EXPECT_TRUE(reported);
  // A present 1.5 s ago does not re-arm it; one under a second ago does.
  EXPECT_FALSE(WatchdogShouldReport(last + 5 * kSecond, last + 6500000000LL, reported));
  EXPECT_TRUE(reported);
  EXPECT_FALSE(WatchdogShouldReport(last + 6 * kSecond, last + 6500000000LL, reported));
  EXPECT_FALSE(reported);
  EXPECT_TRUE(WatchdogShouldReport(last + 6 * kSecond, last + 10 * kSecond, reported));
}

}  // namespace

