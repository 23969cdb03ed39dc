// The rules behind the "gpu" and "vblank" threads that need no thread.
#include <gtest/gtest.h>

#include "gpu/command/gpu_threads.h"

namespace {

struct RateCase {
  const char* vblank;
  const char* framerate;
  int rate;
  bool logged;
};
class VblankRates : public ::testing::TestWithParam<RateCase> {};
TEST_P(VblankRates, FollowTheEnvironment) {
  bool logged = !GetParam().logged;
  EXPECT_EQ(ComputeVblankRate(GetParam().vblank, GetParam().framerate, &logged), GetParam().rate);
  EXPECT_EQ(logged, GetParam().logged);
}
INSTANTIATE_TEST_SUITE_P(All, VblankRates,
                         ::testing::Values(RateCase{"5", nullptr, 10, false},
                                           RateCase{"2000", nullptr, 1000, false},
                                           RateCase{"abc", "30", 10, false},
                                           RateCase{"75", nullptr, 75, false},
                                           RateCase{nullptr, "30", 60, true},
                                           RateCase{nullptr, "60", 120, true},
                                           RateCase{nullptr, nullptr, 120, true}));

TEST(VblankSchedule, TicksOnePeriodApartAndDoesNotCatchUp) {
  VblankSchedule s(1000, 120);
  EXPECT_EQ(s.period_ns(), 8333000);
  EXPECT_EQ(s.Next(1000), 1000 + 8333000);
  EXPECT_EQ(s.Next(1000 + 8333000), 1000 + 2 * 8333000);
  // Blocked for a second: one tick at once, then a new schedule from there.
  const int64_t late = 1000 + 2 * 8333000 + 1000000000;
  EXPECT_EQ(s.Next(late), late);
  EXPECT_EQ(s.Next(late), late + 8333000);
  // Less than 100 ms behind: the ticks are kept.
  VblankSchedule t(0, 100);
  EXPECT_EQ(t.Next(90000000), 10000000);
}

}  // namespace
