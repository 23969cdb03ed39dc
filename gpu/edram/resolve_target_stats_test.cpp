/*
 * Covers the resolve statistics and rules, then the rectangle fingerprints. The statistics tests
 * feed frame numbers to NoteResolve by hand and follow its counters across gaps, some passing them
 * on to ResolveWriteBackWanted. The fingerprint tests change single texels in a small tiled buffer
 * and expect a new hash only when the texel is one of the 16 sampled.
 */
#include "gpu/edram/resolve_target_stats.h"

#include <gtest/gtest.h>

#include "gpu/edram/resolve_fingerprint.h"
#include "gpu/edram/tiling_table.h"
#include "gpu/xxh3.h"

namespace {

TEST(ResolveDest, PitchZeroCountsAsOne) {
  EXPECT_EQ(ResolveDestWidth(0), 1u);
  EXPECT_EQ(ResolveDestHeight(0), 1u);
  EXPECT_EQ(ResolveDestWidth(1280 | 720u << 16), 1280u);
  EXPECT_EQ(ResolveDestHeight(1280 | 720u << 16), 720u);
}

TEST(ResolveDest, BytesPerTexel) {
  EXPECT_EQ(ResolveBytesPerTexel(2), 1u);
  for (uint32_t f : {3u, 4u, 5u, 10u, 15u, 24u, 30u}) EXPECT_EQ(ResolveBytesPerTexel(f), 2u) << f;
  // The list mixes formats without a case of their own with the values 0, 1, 39 and 63; all of
  // them take the default.
  for (uint32_t f : {6u, 7u, 14u, 16u, 23u, 36u, 0u, 1u, 39u, 63u})
    EXPECT_EQ(ResolveBytesPerTexel(f), 4u) << f;
  for (uint32_t f : {26u, 32u, 34u, 37u}) EXPECT_EQ(ResolveBytesPerTexel(f), 8u) << f;
  EXPECT_EQ(ResolveBytesPerTexel(38), 16u);
}

TEST(FindSubTarget, LandsEightTilesIntoAnEarlierTargetOfTheFrame) {
  const uint32_t base = 0x20000000;
  std::vector<ResolveTargetSpan> targets = {
      {base - 0x100000, 256, 256, HostFormat::R8G8B8A8_UNORM, 5, TiledSurfaceBytes(256, 256, 4)},
      {base, 256, 256, HostFormat::R8G8B8A8_UNORM, 5, TiledSurfaceBytes(256, 256, 4)},
  };
  SubTargetMatch m;
  // 256 wide = 8 tiles a row: tile 8 is the first tile of the second tile row.
  ASSERT_TRUE(FindSubTarget(targets, base + 8 * 4096, 256, HostFormat::R8G8B8A8_UNORM, 4, 5, 64,
                            64, m));
  // The first target matches in width, format and frame but starts 1 MiB lower. The address would
  // be its tile 264, at row 1056, far below its 256 rows, so the search goes on to the second.
  EXPECT_EQ(m.index, 1u);
  EXPECT_EQ(m.x, 0u);
  EXPECT_EQ(m.y, 32u);
  ASSERT_TRUE(FindSubTarget(targets, base + 10 * 4096, 256, HostFormat::R8G8B8A8_UNORM, 4, 5, 64,
                            64, m));
  // 10 % 8 = 2 gives x = 64, and 10 / 8 = 1 gives y = 32.
  EXPECT_EQ(m.x, 64u);
  EXPECT_EQ(m.y, 32u);
}

TEST(FindSubTarget, RefusesWhatDoesNotFitOrMatch) {
  const uint32_t base = 0x20000000;
  std::vector<ResolveTargetSpan> targets = {
      {base, 256, 256, HostFormat::R8G8B8A8_UNORM, 5, TiledSurfaceBytes(256, 256, 4)}};
  SubTargetMatch m;
  const HostFormat f = HostFormat::R8G8B8A8_UNORM;
  EXPECT_FALSE(FindSubTarget(targets, base + 8 * 4096, 256, f, 4, 6, 64, 64, m));  // other frame
  EXPECT_FALSE(FindSubTarget(targets, base + 8 * 4096, 128, f, 4, 5, 64, 64, m));  // other width
  EXPECT_FALSE(FindSubTarget(targets, base + 8 * 4096, 256, HostFormat::R32_FLOAT, 4, 5, 64, 64, m));
  EXPECT_FALSE(FindSubTarget(targets, base + 8 * 4096 + 4, 256, f, 4, 5, 64, 64, m));  // not a tile
  // The resolve starts at row 32, and 32 + 256 passes the 256 rows of the target.
  EXPECT_FALSE(FindSubTarget(targets, base + 8 * 4096, 256, f, 4, 5, 64, 256, m));  // too tall
  // An equal address is refused because a candidate must start strictly below the resolve.
  EXPECT_FALSE(FindSubTarget(targets, base, 256, f, 4, 5, 64, 64, m));  // not below
  // The offset equals the byte size, so the address is the first one past the target.
  EXPECT_FALSE(FindSubTarget(targets, base + TiledSurfaceBytes(256, 256, 4), 256, f, 4, 5, 1, 1, m));
}

TEST(NoteResolve, ResolvedEveryFrameIsWrittenBackInItsFirstThreeFramesOnly) {
  ResolveTargetStats s;
  std::vector<bool> written;
  for (uint32_t frame = 100; frame < 106; ++frame) {
    NoteResolve(s, frame);
    WriteBackInputs in;
    in.consecutive_frames = s.consecutive_frames;
    in.uses = s.uses;
    in.dest_format = 6;
    in.host_format = HostFormat::R8G8B8A8_UNORM;
    in.dest_pitch = 256 | 256u << 16;
    in.maps_contiguously = true;
    written.push_back(ResolveWriteBackWanted(in));
  }
  // The run counts 1 to 6 over these frames, and from 4 on the copy is refused.
  EXPECT_EQ(written, (std::vector<bool>{true, true, true, false, false, false}));
  EXPECT_EQ(s.resolve_count, 6u);
  EXPECT_EQ(s.last_frame, 105u);
  EXPECT_EQ(s.last_check_frame, 105u);
}

TEST(NoteResolve, UsesCountFramesWithSmallGapsAndMarkHotTargets) {
  ResolveTargetStats s;
  // Frame 20 is more than 15 past the initial last_frame of 0, so this opens a new window with one
  // use.
  NoteResolve(s, 20);
  EXPECT_EQ(s.uses, 1u);
  NoteResolve(s, 20);  // same frame: counted, not a new use
  EXPECT_EQ(s.uses, 1u);
  EXPECT_EQ(s.resolve_count, 2u);
  uint32_t frame = 20;
  // One use plus 60 more makes 61 at frame 620, just enough to mark the target hot. Gaps of 10
  // stay in the window but break the run of consecutive frames.
  for (int i = 0; i < 60; ++i) NoteResolve(s, frame += 10);  // gaps of 10 frames
  EXPECT_EQ(s.uses, 61u);
  EXPECT_EQ(s.hot_since, frame);
  EXPECT_EQ(s.consecutive_frames, 1u);
  // Frame 720 is well within 3600 of the mark at 620, so the uses stay at 61 and the mark moves to
  // 720.
  NoteResolve(s, frame += 100);  // a long gap: a hot target stays hot
  EXPECT_EQ(s.uses, 61u);
  EXPECT_EQ(s.hot_since, frame);
  // 720 + 3600 = 4320 is before frame 4720, so the uses restart at 1 while the old mark stays.
  NoteResolve(s, frame += 4000);  // hot too long ago
  EXPECT_EQ(s.uses, 1u);
  EXPECT_EQ(s.hot_since, frame - 4000);
}

TEST(ResolveWriteBackWanted, FrameSizedOtherFormatsAndHotAliasesAreNotWritten) {
  WriteBackInputs in;
  in.consecutive_frames = 1;
  in.uses = 1;
  in.dest_format = 6;
  in.host_format = HostFormat::R8G8B8A8_UNORM;
  in.dest_pitch = 640 | 360u << 16;
  in.maps_contiguously = true;
  EXPECT_TRUE(ResolveWriteBackWanted(in));
  // Each copy below changes one property of the accepted input, so a refusal can only come from
  // that property.
  WriteBackInputs frame = in;
  frame.dest_pitch = 1280 | 720u << 16;
  EXPECT_FALSE(ResolveWriteBackWanted(frame));
  WriteBackInputs other = in;
  other.dest_format = 7;
  EXPECT_FALSE(ResolveWriteBackWanted(other));
  WriteBackInputs unmapped = in;
  unmapped.maps_contiguously = false;
  EXPECT_FALSE(ResolveWriteBackWanted(unmapped));
  WriteBackInputs hot = in;
  hot.updated_recent_alias = true;
  hot.uses = 61;
  EXPECT_FALSE(ResolveWriteBackWanted(hot));
  // With a recently updated alias, 60 uses are still accepted; the refusal starts at 61.
  hot.uses = 60;
  EXPECT_TRUE(ResolveWriteBackWanted(hot));
  EXPECT_EQ(ReadbackRowLength(1), 64u);
  EXPECT_EQ(ReadbackRowLength(65), 128u);
}

TEST(ResolveFingerprint, SamplesTheGridAndSeesChanges) {
  constexpr uint32_t kBase = 0x30000000;
  BufferPhysicalMemory memory(kBase, TiledSurfaceBytes(64, 64, 4));
  // The sampled columns and rows are 8, 21, 34 and 47, so (47, 47) is the last sample and (9, 9)
  // is none.
  ResolveRect r{8, 8, 40, 40, 1, 0};
  const uint64_t before = ResolveFingerprint(memory, kBase, 64, r);
  // A texel on the grid (corner 47, 47) changes the fingerprint...
  memory.at(kBase + static_cast<uint32_t>(TiledTexelOffset(TilingTable(4), 47, 47, 64)))[0] = 1;
  const uint64_t corner = ResolveFingerprint(memory, kBase, 64, r);
  EXPECT_NE(corner, before);
  // ... one off the grid does not.
  memory.at(kBase + static_cast<uint32_t>(TiledTexelOffset(TilingTable(4), 9, 9, 64)))[0] = 1;
  EXPECT_EQ(ResolveFingerprint(memory, kBase, 64, r), corner);
  // Unmapped samples count as zero.
  BufferPhysicalMemory none(0x40000000, 64);
  uint32_t zeros[16] = {};
  EXPECT_EQ(ResolveFingerprint(none, kBase, 64, r), XXH3_64bits(zeros, sizeof zeros));
}

TEST(ResolveRects, StaleRectanglesDropAndNewOnesReplaceThoseInside) {
  constexpr uint32_t kBase = 0x30000000;
  BufferPhysicalMemory memory(kBase, TiledSurfaceBytes(64, 64, 4));
  std::vector<ResolveRect> rects;
  AddResolveRect(rects, {0, 0, 16, 16, 1, ResolveFingerprint(memory, kBase, 64, 0, 0, 16, 16)});
  AddResolveRect(rects, {32, 32, 16, 16, 2, ResolveFingerprint(memory, kBase, 64, 32, 32, 16, 16)});
  AddResolveRect(rects, {0, 0, 20, 20, 3, ResolveFingerprint(memory, kBase, 64, 0, 0, 20, 20)});
  ASSERT_EQ(rects.size(), 2u);  // the first lay inside the third
  EXPECT_EQ(rects[0].sequence, 2u);
  EXPECT_EQ(rects[1].sequence, 3u);
  // (32, 32) is the first sample of the second rectangle and lies outside the third, so only the
  // second goes stale.
  memory.at(kBase + static_cast<uint32_t>(TiledTexelOffset(TilingTable(4), 32, 32, 64)))[0] = 9;
  KeepMatchingRects(memory, kBase, 64, rects);
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_EQ(rects[0].sequence, 3u);
  EXPECT_TRUE(ResolveRectsOverlap(10, 10, 20, 20, rects[0]));
  // The other rectangle spans columns 0 to 19, so one that starts at 20 only touches it.
  EXPECT_FALSE(ResolveRectsOverlap(20, 0, 5, 5, rects[0]));
}

}  // namespace
