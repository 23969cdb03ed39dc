#include "gpu/edram/strip_merge.h"

#include <gtest/gtest.h>

#include "tests/support/log_capture.h"

namespace {

// A draw of the scene: window offset y moves strip k up by its top.
ScissorRegisters Strip(int32_t offset_y, uint32_t top, uint32_t bottom, uint32_t depth_base = 0x100) {
  ScissorRegisters r;
  r.surface_info = 1280;
  r.depth_info = depth_base;
  r.window_offset = (static_cast<uint32_t>(offset_y) & 0x7FFF) << 16;
  r.scissor_tl = top << 16;
  r.scissor_br = 1280 | bottom << 16;
  r.sc_mode_cntl = 1u << 16;
  return r;
}

// Frame `frame` draws the three strips separately (what the game does).
void SeeStrips(StripMerger& m, uint32_t frame) {
  EXPECT_EQ(m.MergeStrip(Strip(0, 0, 240), 1, frame), kStripDrawNormally);
  EXPECT_EQ(m.MergeStrip(Strip(-240, 240, 480), 1, frame), kStripDrawNormally);
  EXPECT_EQ(m.MergeStrip(Strip(-480, 480, 720), 1, frame), kStripDrawNormally);
}

TEST(StripMerge, StripsSeenInOneFrameMergeInTheNext) {
  StripMerger m(false);
  SeeStrips(m, 1);
  const auto& entry = m.scene_stats().at(StripMerger::SceneKey(Strip(0, 0, 240)));
  EXPECT_EQ(entry.lowest_top, 240u);
  EXPECT_EQ(entry.highest_bottom, 720u);

  // Frame 2: the first strip starts the merge and is recorded.
  EXPECT_EQ(m.MergeStrip(Strip(0, 0, 240), 0xA, 2), kStripDrawMerged);
  EXPECT_TRUE(m.active());
  EXPECT_EQ(m.strip_height(), 240u);
  EXPECT_EQ(m.scene_height(), 720u);
  EXPECT_EQ(m.MergeStrip(Strip(0, 0, 240), 0xB, 2), kStripDrawMerged);
  // Later strips: repeats of the first strip's draws are skipped, others drawn merged.
  EXPECT_EQ(m.MergeStrip(Strip(-240, 240, 480), 0xA, 2), kStripSkipRepeat);
  EXPECT_EQ(m.strip_offset(), 240u);
  EXPECT_EQ(m.MergeStrip(Strip(-240, 240, 480), 0xC, 2), kStripDrawMerged);
  EXPECT_EQ(m.MergeStrip(Strip(-240, 240, 480), 0xB, 2), kStripSkipRepeat);
  EXPECT_EQ(m.MergeStrip(Strip(-480, 480, 720), 0xA, 2), kStripSkipRepeat);
  EXPECT_EQ(m.MergeStrip(Strip(-480, 480, 720), 0xB, 2), kStripSkipRepeat);
  // Another surface after the last strip replayed everything: the merge ends quietly.
  EXPECT_EQ(m.MergeStrip(Strip(0, 0, 720, 0x200), 0xD, 2), kStripDrawNormally);
  EXPECT_FALSE(m.active());
  EXPECT_EQ(m.counters().scenes, 1u);
  EXPECT_EQ(m.counters().skipped, 4u);
  EXPECT_EQ(m.counters().unmatched, 1u);
  EXPECT_EQ(m.counters().stops, 0u);
  testkit::LogCapture log;
  m.ReportAndResetCounters();
  EXPECT_EQ(log.Count("host render: strips merged in 1 scenes, 4 draws left out, 1 not in the "
                      "first pass, given up 0 times"),
            1u);
  EXPECT_EQ(m.counters().scenes, 0u);
}

TEST(StripMerge, NoMergeUntilStripsWereSeenInAnEarlierFrame) {
  StripMerger m(false);
  SeeStrips(m, 5);
  EXPECT_EQ(m.MergeStrip(Strip(0, 0, 240), 1, 5), kStripDrawNormally);  // same frame
  EXPECT_EQ(m.MergeStrip(Strip(0, 0, 200), 1, 6), kStripDrawNormally);  // ends elsewhere
  ScissorRegisters not_plain = Strip(0, 0, 240);
  not_plain.sc_mode_cntl = 0;
  EXPECT_EQ(m.MergeStrip(not_plain, 1, 6), kStripDrawNormally);
  EXPECT_EQ(m.MergeStrip(Strip(0, 0, 240), 1, 6), kStripDrawMerged);
}

TEST(StripMerge, StopLogsOncePerReasonButPausesEachTime) {
  StripMerger m(false);
  testkit::LogCapture log;
  SeeStrips(m, 1);
  ASSERT_EQ(m.MergeStrip(Strip(0, 0, 240), 1, 3), kStripDrawMerged);
  EXPECT_EQ(m.MergeStrip(Strip(-240, 240, 800), 1, 3), kStripDrawNormally);  // taller
  EXPECT_FALSE(m.active());
  EXPECT_EQ(m.scene_stats().at(m.scene_key()).resume_frame, 123u);
  EXPECT_EQ(m.MergeStrip(Strip(0, 0, 240), 1, 4), kStripDrawNormally);  // paused
  EXPECT_EQ(m.MergeStrip(Strip(0, 0, 240), 1, 123), kStripDrawMerged);
  EXPECT_EQ(m.MergeStrip(Strip(-240, 240, 800), 1, 123), kStripDrawNormally);
  EXPECT_EQ(m.scene_stats().at(m.scene_key()).resume_frame, 243u);
  EXPECT_EQ(m.counters().stops, 2u);
  EXPECT_EQ(log.Count("host render: strips of surface 50000000100 drawn separately for a while: "
                      "a taller strip than before"),
            1u);
}

TEST(StripMerge, ResolvesWithinTheScene) {
  StripMerger m(false);
  testkit::LogCapture log;
  SeeStrips(m, 1);
  ASSERT_EQ(m.MergeStrip(Strip(0, 0, 240), 1, 2), kStripDrawMerged);
  EXPECT_TRUE(m.ResolveStripCheck(Strip(0, 0, 240), 2));
  EXPECT_TRUE(m.resolved_in_strip());
  // A draw of the first strip after its resolve stops the merge.
  EXPECT_EQ(m.MergeStrip(Strip(0, 0, 240), 2, 2), kStripDrawNormally);
  EXPECT_FALSE(m.active());
  EXPECT_EQ(log.Count("draws after the first strip's resolves"), 1u);
  // A resolve of another strip than the one drawn stops it too.
  ASSERT_EQ(m.MergeStrip(Strip(0, 0, 240), 1, 200), kStripDrawMerged);
  ASSERT_EQ(m.MergeStrip(Strip(-240, 240, 480), 1, 200), kStripSkipRepeat);
  EXPECT_FALSE(m.ResolveStripCheck(Strip(-480, 480, 720), 200));
  EXPECT_EQ(log.Count("resolves out of order"), 1u);
  // Resolves of other surfaces are not merged.
  EXPECT_FALSE(m.ResolveStripCheck(Strip(0, 0, 240, 0x300), 200));
}

TEST(StripMerge, FrameEndStopsAMergeWithoutSecondStrip) {
  StripMerger m(false);
  testkit::LogCapture log;
  SeeStrips(m, 1);
  ASSERT_EQ(m.MergeStrip(Strip(0, 0, 240), 1, 2), kStripDrawMerged);
  EXPECT_TRUE(m.AddSceneSurface(42));
  EXPECT_FALSE(m.AddSceneSurface(42));
  m.EndFrame(2);
  EXPECT_FALSE(m.active());
  EXPECT_EQ(log.Count("no second strip"), 1u);
  // A merge that reached its later strips ends silently at frame end.
  ASSERT_EQ(m.MergeStrip(Strip(0, 0, 240), 1, 200), kStripDrawMerged);
  EXPECT_TRUE(m.scene_surfaces().empty());  // emptied when the merge starts
  ASSERT_EQ(m.MergeStrip(Strip(-240, 240, 480), 1, 200), kStripSkipRepeat);
  m.EndFrame(200);
  EXPECT_FALSE(m.active());
  EXPECT_EQ(m.counters().stops, 1u);
}

TEST(StripMerge, DisabledMergerDrawsEverythingNormally) {
  StripMerger m(true);
  SeeStrips(m, 1);
  EXPECT_EQ(m.MergeStrip(Strip(0, 0, 240), 1, 2), kStripDrawNormally);
  EXPECT_FALSE(m.active());
}

}  // namespace
