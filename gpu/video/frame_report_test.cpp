// The periodic report's line: rates a second and cycle counts turned into
// milliseconds a second by the cycles the period took.
#include "gpu/video/frame_report.h"

#include <gtest/gtest.h>

namespace {

TEST(FrameReport, CyclesBecomeMillisecondsASecond) {
  // 2 s over 2e9 cycles: 1e6 cycles a millisecond, so 2e6 cycles are 1 ms a second.
  FrameStatistics s;
  s.frames = 120;
  s.draw_count = 10000;
  s.vertex_bytes = 4 * 1048576;
  s.draws = 400000000;
  s.indices = 20000000;
  s.vertex_upload = 40000000;
  s.textures = 60000000;
  s.texture_hashing = 2000000;
  s.texture_uploads = 4000000;
  s.constants = 80000000;
  s.recording = 100000000;
  s.resolves = 6000000;
  s.swap = 200000000;
  s.present_wait = 160000000;
  EXPECT_EQ(FrameRateLine(s, 2.0, 2000000000),
            "host render: 60 fps, 5000 draws a second; ms a second in draws 200 (indices 10, vertex upload 20, "
            "2 MB; textures 30: hashing 1, uploads 2; constants 40; recording 50), resolves 3, swap 100 "
            "(present wait 80)");
  // The same counts over twice the cycles in the same time: half the milliseconds.
  EXPECT_NE(FrameRateLine(s, 2.0, 4000000000).find("ms a second in draws 100 (indices 5,"), std::string::npos);
}

TEST(FrameReport, EmptyPeriodsGiveZerosNotNumbersOfNothing) {
  const FrameStatistics s;
  const std::string zero =
      "host render: 0 fps, 0 draws a second; ms a second in draws 0 (indices 0, vertex upload 0, 0 MB; textures 0: "
      "hashing 0, uploads 0; constants 0; recording 0), resolves 0, swap 0 (present wait 0)";
  EXPECT_EQ(FrameRateLine(s, 1.0, 0), zero);
  EXPECT_EQ(FrameRateLine(s, 0.0, 0), zero);
}

}  // namespace
