// Resolves on the renderer's device with the registers set directly: targets,
// clears, sub-targets, and write-backs into guest memory.
#include "gpu/targets/resolve_targets.h"

#include <cstdlib>
#include <cstring>

#include "gpu/edram/edram_registers.h"
#include "gpu/gpu_endian.h"
#include "gpu/renderer/renderer_state.h"
#include "gpu/targets/edram_surfaces.h"
#include "gpu/targets/flush_commands.h"
#include "gpu/targets/resolve_snapshot.h"
#include "tests/support/renderer_fixture.h"
#include "runtime/memory/guest_bytes.h"
#include "tests/support/log_capture.h"
#include "tests/support/pm4_stream.h"

namespace {

using testkit::RendererFixture;

constexpr uint32_t kOrange = 0xFF0080FF;  // (1, 0.5, 0, 1) as R8G8B8A8 bytes read little-endian
// Every channel differs, so a wrong channel or byte order shows: from the lowest byte up, red
// 0x33, green 0x66, blue 0xCC, alpha 0xFF.
constexpr uint32_t kBlueish = 0xFFCC6633;

class Resolve : public RendererFixture {
 protected:
  void SetUp() override {
    RendererFixture::SetUp();
    Reg(RB_SURFACE_INFO, 1280);
    Reg(RB_COLOR_INFO, 0);
    Scissor(0, 0, 1280, 720);
    Renderer().frame_number = 10;
  }
  void TearDown() override {
    for (const pm4test::PhysicalBlock& b : blocks_) pm4test::FreePhysical(b);
    RendererFixture::TearDown();
  }
  // Packs x into the low half and y into the high half of each corner. Right and bottom are
  // exclusive: (0, 0, 64, 64) covers texels 0 to 63.
  static void Scissor(uint32_t left, uint32_t top, uint32_t right, uint32_t bottom) {
    Reg(PA_SC_WINDOW_SCISSOR_TL, left | top << 16);
    Reg(PA_SC_WINDOW_SCISSOR_BR, right | bottom << 16);
  }
  // The fill lets a test tell bytes a write-back wrote from bytes it left alone. The block is
  // remembered, so tests need not free it.
  pm4test::PhysicalBlock Block(uint32_t size, uint8_t fill) {
    pm4test::PhysicalBlock b = pm4test::AllocPhysical(size);
    std::memset(GuestToHost(b.guest), fill, size);
    blocks_.push_back(b);
    return b;
  }
  // A clear-only resolve of the scissor with a packed 8_8_8_8 colour.
  static void ClearColour(uint32_t packed) {
    // 0x100 asks for the colour clear; the depth test below uses 0x200 in the same place for the
    // depth clear.
    Reg(RB_COPY_CONTROL, 3u << 20 | 0x100);
    Reg(RB_COLOR_CLEAR, packed);
    ResolveEdram();
  }
  // A copy of render target 0 to address as 8_8_8_8 in endian mode 2.
  static void Copy(uint32_t address, uint32_t width, uint32_t height, uint32_t info = 6u << 7 | 2) {
    Reg(RB_COPY_CONTROL, 0);
    Reg(RB_COPY_DEST_BASE, address);
    // 64 x 64 becomes 0x00400040. This gives the size of the destination only; the rectangle that
    // is copied comes from the scissor, so a test sets both.
    Reg(RB_COPY_DEST_PITCH, width | height << 16);
    Reg(RB_COPY_DEST_INFO, info);
    ResolveEdram();
  }
  // Frame end as the renderer does it once the frame's commands have run.
  void EndFrame() {
    // The order matters: the frame's commands are finished first, then the number advances, and
    // EndFrameResolves performs the write-backs that the frame before left pending.
    Flush();
    Renderer().frame_number += 1;
    EndFrameResolves();
  }
  // Returns the word as it lies in guest memory, still in the guest's byte order, which is why
  // expectations pass through GpuEndianSwap.
  static uint32_t GuestWord(const pm4test::PhysicalBlock& b, uint32_t offset) {
    uint32_t v;
    std::memcpy(&v, GuestToHost(b.guest + offset), 4);
    return v;
  }
  // Finds only targets resolved to exactly this address. A resolve that landed inside a larger
  // target gives null here.
  ResolveTarget* TargetAt(uint32_t address) {
    auto it = Resolves().by_address.find(address);
    return it == Resolves().by_address.end() ? nullptr : it->second;
  }

  // Freed in TearDown before the fixture's own, so a failed assertion in a test leaks nothing.
  std::vector<pm4test::PhysicalBlock> blocks_;
};

TEST_F(Resolve, ClearOnlyResolveCopiesNothingButCountsAndClears) {
  EdramSurface* s = GetEdramSurface(0, false, 720);
  ASSERT_NE(s, nullptr);
  ClearColour(kBlueish);
  // A clear-only resolve has no destination, so no target may appear although both counters move.
  EXPECT_TRUE(Resolves().targets.empty());
  EXPECT_EQ(Resolves().resolves_this_frame, 1u);
  EXPECT_EQ(Resolves().resolves_total, 1u);
  const std::vector<uint8_t> texels = Read(*s->texture);
  EXPECT_EQ(testkit::TexelAt(texels, 1280, 0, 0), kBlueish);
  EXPECT_EQ(testkit::TexelAt(texels, 1280, 1279, 719), kBlueish);
  // Red is the lowest byte of the packed colour, so 0x33 gives 51 / 255 = 0.2.
  EXPECT_FLOAT_EQ(s->clear_colour[0], 0x33 / 255.0f);
  EndFrame();
  EXPECT_EQ(Resolves().resolves_this_frame, 0u);
}

// A 64x64 copy lands tiled and byte-swapped in guest memory at once: texel
// (0, 1) at byte 16, (8, 0) at byte 64, (0, 32) at byte 8192.
TEST_F(Resolve, SmallResolveIsWrittenBackTiledAndSwapped) {
  ASSERT_NE(GetEdramSurface(0, false, 720), nullptr);
  ClearColour(kBlueish);
  // The second clear starts at row 32, the edge between tile rows, so the tiles of the 64x64 copy
  // differ in colour from top to bottom.
  Scissor(0, 32, 1280, 720);
  ClearColour(kOrange);  // rows 32 and below
  Scissor(0, 0, 64, 64);
  const pm4test::PhysicalBlock block = Block(64 * 64 * 4, 0xEE);
  testkit::LogCapture log;
  Copy(block.physical, 64, 64);
  // The block's address differs between runs, so the expected line is formatted here instead of
  // being a constant.
  EXPECT_EQ(log.Count("host render: resolve target " + [&] {
    char text[64];
    std::snprintf(text, sizeof text, "%08X, 64x64, info %08X, from format 0 at 0", block.physical, 6u << 7 | 2);
    return std::string(text);
  }()), 1u);
  EXPECT_EQ(Resolves().synchronous_write_backs, 1u);
  ASSERT_EQ(Resolves().recent.size(), 1u);
  EXPECT_EQ(Resolves().recent[0].address, block.physical);
  // Width in the high half and height in the low half, the reverse of the pitch register's
  // packing.
  EXPECT_EQ(Resolves().recent[0].size, 64u << 16 | 64);
  EXPECT_EQ(GuestWord(block, 0), GpuEndianSwap(kBlueish, 2));
  EXPECT_EQ(GuestWord(block, 16), GpuEndianSwap(kBlueish, 2));
  EXPECT_EQ(GuestWord(block, 64), GpuEndianSwap(kBlueish, 2));
  // A tile is 32 x 32 x 4 = 4096 bytes and a 64-wide target has two in a row, so the second row of
  // tiles, the orange one, starts at 2 x 4096 = 8192.
  EXPECT_EQ(GuestWord(block, 8192), GpuEndianSwap(kOrange, 2));
  EXPECT_EQ(GuestWord(block, 64 * 64 * 4 - 4), GpuEndianSwap(kOrange, 2));
  ResolveTarget* t = TargetAt(block.physical);
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->rects.size(), 1u);
  EXPECT_EQ(t->rects[0].width, 64);
  // The host texture is neither tiled nor swapped: row 40 is read at its plain position, and the
  // colour is compared without GpuEndianSwap.
  EXPECT_EQ(testkit::TexelAt(Read(*t->texture), 64, 0, 40), kOrange);
  EXPECT_EQ(Resolves().last_colour_resolve, block.physical);
}

TEST_F(Resolve, RedBlueExchangeBeforeTheSwap) {
  ASSERT_NE(GetEdramSurface(0, false, 720), nullptr);
  ClearColour(kBlueish);
  Scissor(0, 0, 32, 32);
  const pm4test::PhysicalBlock block = Block(32 * 32 * 4, 0);
  // Bit 24 of the destination info asks for the exchange. It applies to the colour first,
  // 0xFFCC6633 becoming 0xFF3366CC, and the endian swap then works on that result.
  Copy(block.physical, 32, 32, 1u << 24 | 6u << 7 | 2);
  EXPECT_EQ(GuestWord(block, 0), GpuEndianSwap(SwapRedBlue(kBlueish), 2));
}

TEST_F(Resolve, FrameSizedResolveIsNeverWrittenBack) {
  ASSERT_NE(GetEdramSurface(0, false, 720), nullptr);
  ClearColour(kOrange);
  // Tiled memory takes whole tiles of 32 rows, so 720 rows need 23 tile rows, which is 736.
  const pm4test::PhysicalBlock block = Block(1280 * 736 * 4, 0xAB);
  Copy(block.physical, 1280, 720);
  EXPECT_EQ(Resolves().synchronous_write_backs, 0u);
  // Still the fill of the block, so the large copy reached the host texture alone.
  EXPECT_EQ(GuestWord(block, 0), 0xABABABABu);
  ResolveTarget* t = TargetAt(block.physical);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(testkit::TexelAt(Read(*t->texture), 1280, 1000, 600), kOrange);
  uint32_t width = 0, height = 0;
  EXPECT_EQ(FrontResolveTexture(block.physical, &width, &height), t->texture.get());
  EXPECT_EQ(width, 1280u);
  EXPECT_EQ(height, 720u);
}

TEST_F(Resolve, TargetResolvedEveryFrameIsWrittenBackInItsFirstThreeFramesOnly) {
  ASSERT_NE(GetEdramSurface(0, false, 720), nullptr);
  ClearColour(kOrange);
  Scissor(0, 0, 32, 32);
  const pm4test::PhysicalBlock block = Block(32 * 32 * 4, 0);
  for (int frame = 0; frame < 5; ++frame) {
    // Cleared before each copy, so that a nonzero word proves a write-back in this very frame and
    // not one left from an earlier frame.
    std::memset(GuestToHost(block.guest), 0, block.size);
    Copy(block.physical, 32, 32);
    Flush();
    // Frames 0, 1 and 2 are written back at once; in frames 3 and 4 the run of consecutive frames
    // is too long and memory stays zero.
    EXPECT_EQ(GuestWord(block, 0) != 0, frame < 3) << "frame " << frame;
    EndFrame();
  }
}

// A target hot for long (uses over 60) is written back after the frame's
// fence: recorded in frame 7, in guest memory at the end of frame 8.
TEST_F(Resolve, HotTargetIsWrittenBackOneFrameLate) {
  ASSERT_NE(GetEdramSurface(0, false, 720), nullptr);
  ClearColour(kOrange);
  Scissor(0, 0, 32, 32);
  const pm4test::PhysicalBlock block = Block(32 * 32 * 4, 0);
  Renderer().frame_number = 5;
  Copy(block.physical, 32, 32);
  ResolveTarget* t = TargetAt(block.physical);
  ASSERT_NE(t, nullptr);
  // Sets the history directly instead of resolving in more than 60 frames. The 70 uses make the
  // target hot, and the gap of a frame below breaks its run of consecutive frames.
  t->stats.uses = 70;
  t->stats.hot_since = 5;
  EndFrame();  // frame 6 without a resolve
  EndFrame();
  // Wipes what the copy of frame 5 may have written, so that only the delayed write-back can make
  // the word nonzero.
  std::memset(GuestToHost(block.guest), 0, block.size);
  const uint32_t synchronous = Resolves().synchronous_write_backs;
  Copy(block.physical, 32, 32);  // frame 7
  EXPECT_EQ(Resolves().synchronous_write_backs, synchronous);
  // The copy is recorded but only queued: the synchronous count stands still and the entry waits
  // in pending for its frame's fence.
  EXPECT_EQ(Resolves().pending.size(), 1u);
  EndFrame();
  EXPECT_EQ(GuestWord(block, 0), 0u) << "not at the end of frame 7";
  EndFrame();
  EXPECT_EQ(GuestWord(block, 0), GpuEndianSwap(kOrange, 2)) << "at the end of frame 8";
  EXPECT_EQ(Resolves().readback_pool.size(), 1u) << "the buffer is back in the pool";
}

// The second resolve starts 8 tiles (8 x 4096 bytes) into a 256-wide target
// (8 tiles a row) of the same frame: it lands there at (0, 32).
TEST_F(Resolve, ResolveInsideATargetOfTheFrameLandsAtItsPlace) {
  ASSERT_NE(GetEdramSurface(0, false, 720), nullptr);
  ClearColour(kOrange);
  Scissor(0, 0, 256, 256);
  const pm4test::PhysicalBlock block = Block(256 * 256 * 4, 0);
  Copy(block.physical, 256, 256);
  // The clear needs the full scissor to turn the whole surface blueish; the scissor is then
  // narrowed so that the copy takes only 32x32 texels of it.
  Scissor(0, 0, 1280, 720);
  ClearColour(kBlueish);
  Scissor(0, 0, 32, 32);
  // The pitch stays 256, as in the outer target, while the scissor limits the copy. The offset is
  // 8 x 4096 = 32768 bytes.
  Copy(block.physical + 8 * 4096, 256, 32);
  EXPECT_EQ(Resolves().targets.size(), 1u);
  // The inner address gets no entry of its own, so a lookup there finds nothing and the texels
  // have to be sought in the outer target.
  EXPECT_EQ(TargetAt(block.physical + 8 * 4096), nullptr);
  ResolveTarget* t = TargetAt(block.physical);
  ASSERT_NE(t, nullptr);
  const std::vector<uint8_t> texels = Read(*t->texture);
  EXPECT_EQ(testkit::TexelAt(texels, 256, 0, 0), kOrange);
  EXPECT_EQ(testkit::TexelAt(texels, 256, 0, 32), kBlueish);
  EXPECT_EQ(testkit::TexelAt(texels, 256, 31, 63), kBlueish);
  // One texel right of the 32x32 rectangle, which must keep the colour of the first resolve.
  EXPECT_EQ(testkit::TexelAt(texels, 256, 32, 32), kOrange);
  EXPECT_EQ(GuestWord(block, 8 * 4096), GpuEndianSwap(kBlueish, 2));
}

TEST_F(Resolve, PitchZeroGivesAOneByOneTarget) {
  ASSERT_NE(GetEdramSurface(0, false, 720), nullptr);
  const pm4test::PhysicalBlock block = Block(4096, 0);
  Copy(block.physical, 0, 0);
  ResolveTarget* t = TargetAt(block.physical);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->width, 1u);
  EXPECT_EQ(t->height, 1u);
  // Even a single texel occupies a whole tile, so the size is 4096 bytes and not 4.
  EXPECT_EQ(t->byte_size, 32u * 32 * 4);
}

TEST_F(Resolve, UnmappedDestinationIsCountedAndNothingWritten) {
  ASSERT_NE(GetEdramSurface(0, false, 720), nullptr);
  ClearColour(kOrange);
  Scissor(0, 0, 32, 32);
  const uint32_t before = ResolveWriteBacksPerformed();
  Copy(0x1F000000, 32, 32);  // no guest memory there
  // The clear before it counts as a resolve as well, hence two.
  EXPECT_EQ(Resolves().resolves_total, 2u);
  EXPECT_EQ(Resolves().synchronous_write_backs, 0u);
  EXPECT_EQ(ResolveWriteBacksPerformed(), before);
  // The host copy does not depend on guest memory, so the target exists even where the write-back
  // is impossible.
  EXPECT_NE(TargetAt(0x1F000000), nullptr);
}

TEST_F(Resolve, MissingSourceIsLoggedSixTimes) {
  // With no surface pitch there is no surface to copy from, so each copy below takes the path
  // without a source.
  Reg(RB_SURFACE_INFO, 0);
  testkit::LogCapture log;
  for (int i = 0; i < 8; ++i) Copy(0x00100000, 64, 64);
  EXPECT_EQ(log.Count("host render: resolve without a source: copy 00000000 surface 00000000 to 00100000"), 6u);
  EXPECT_TRUE(Resolves().targets.empty());
  // The log stops at six lines, but all eight resolves are counted, so the frame's numbering does
  // not depend on whether a source was found.
  EXPECT_EQ(Resolves().resolves_this_frame, 8u);
}

TEST_F(Resolve, DepthClearOfTheResolveStoresItsValues) {
  EdramSurface* d = GetEdramSurface(0, true, 720);
  ASSERT_NE(d, nullptr);
  Reg(RB_COPY_CONTROL, 3u << 20 | 0x200);
  // Depth lies in the upper 24 bits and stencil in the lower 8: 0x80000005 is depth 0x800000,
  // about 0.5 of the 24-bit range, and stencil 5.
  Reg(RB_DEPTH_CLEAR, 0x80000000u | 5);
  ResolveEdram();
  EXPECT_NEAR(d->clear_depth, 0x800000 / 16777215.0f, 1e-6);
  EXPECT_EQ(d->clear_stencil, 5u);
}

TEST_F(Resolve, DepthSourceMakesAFloatTargetThatTheDepthPassDrawsInto) {
  ASSERT_NE(GetEdramSurface(0, true, 720), nullptr);
  const pm4test::PhysicalBlock block = Block(64 * 64 * 4, 0);
  testkit::LogCapture log;
  Reg(RB_COPY_CONTROL, 4);
  Reg(RB_COPY_DEST_BASE, block.physical);
  Reg(RB_COPY_DEST_PITCH, 64 | 64 << 16);
  Reg(RB_COPY_DEST_INFO, 6u << 7);
  ResolveEdram();
  // The second resolve meets the target that the first one made, so both the creation and the
  // reuse are covered.
  ResolveEdram();
  ResolveTarget* t = TargetAt(block.physical);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->host_format, HostFormat::R32_FLOAT);
  // Depth is drawn into the target instead of being copied, so its texture has to be usable as a
  // render target.
  EXPECT_TRUE(t->texture->desc().usage & gfx::kTextureRenderTarget);
  EXPECT_EQ(log.Count("not copied yet"), 0u);
  // A depth resolve must not become the fallback picture of the front buffer, so this stays at its
  // initial zero.
  EXPECT_EQ(Resolves().last_colour_resolve, 0u);
}

TEST_F(Resolve, TenBitResolveTakesTheDrawStampOfANewerFloatSurface) {
  Reg(RB_COLOR_INFO, 2u << 16);
  EdramSurface* ten = GetEdramSurface(2u << 16, false, 720);
  // Same EDRAM base as the surface above and only the format differs, which yields two separate
  // surfaces.
  EdramSurface* flt = GetEdramSurface(3u << 16, false, 720);
  ASSERT_TRUE(ten && flt && ten != flt);
  const pm4test::PhysicalBlock block = Block(64 * 64 * 4, 0);
  Scissor(0, 0, 64, 64);
  testkit::LogCapture log;
  Copy(block.physical, 64, 64);
  EXPECT_EQ(log.Count("host render: 2_10_10_10 resolve at 00000000 found no 2_10_10_10_FLOAT source"), 1u);
  // Makes the float surface newer than the 2_10_10_10 one. The resolve then takes over its stamp,
  // and the message is not logged again.
  flt->draw_stamp = 7;
  Copy(block.physical, 64, 64);
  EXPECT_EQ(ten->draw_stamp, 7u);
  EXPECT_EQ(log.Count("found no 2_10_10_10_FLOAT source"), 1u);
  // With both stamps at 7 none of these copies finds a newer source. One message came earlier, so
  // three more of the six are logged before the limit of four.
  for (int i = 0; i < 6; ++i) Copy(block.physical, 64, 64);  // stamps equal: not newer
  EXPECT_EQ(log.Count("found no 2_10_10_10_FLOAT source"), 4u) << "said 4 times at most";
}

TEST(SnapResolve, NumberOfTheVariable) {
  struct Case {
    // Unset, empty, non-numeric and negative text all give -1. Leading blanks are skipped and
    // whatever follows the digits is ignored.
    const char* text;
    int32_t number;
  } cases[] = {{nullptr, -1}, {"", -1}, {"x", -1}, {"-2", -1}, {"0", 0}, {"3", 3}, {" 12", 12}, {"7,", 7}};
  for (const Case& c : cases) EXPECT_EQ(ParseSnapResolve(c.text), c.number) << (c.text ? c.text : "unset");
}

// VOSK_SNAPRESOLVE=3 (read once per process: its own CTest entry). Resolve
// 3 of the frame (clear-only resolves count) is kept when it fills a
// 1280x720 target and laid over the front texture from then on, also in
// later frames; smaller targets and other numbers leave it alone.
TEST_F(Resolve, SnapshotOfTheNumberedResolveIsShownOverTheFront) {
  const char* number = std::getenv("VOSK_SNAPRESOLVE");
  if (!number || std::strcmp(number, "3") != 0) GTEST_SKIP() << "runs with VOSK_SNAPRESOLVE=3";
  // Three distinct colours, so a texel tells which resolve it came from: blue can only be the
  // snapshot, green only the last front picture.
  constexpr uint32_t kRed = 0xFF0000FF, kGreen = 0xFF00FF00, kBlue = 0xFFFF0000;
  const uint32_t front = 0x01000000, other = 0x02000000, small = 0x03000000;
  ASSERT_NE(GetEdramSurface(0, false, 720), nullptr);
  ClearColour(kRed);   // 0
  Copy(front, 1280, 720);  // 1
  ClearColour(kBlue);  // 2
  Copy(other, 1280, 720);  // 3: kept
  ClearColour(kGreen);  // 4
  Copy(front, 1280, 720);  // 5
  EXPECT_TRUE(ResolveSnapshotTaken());
  ResolveTarget* shown = TargetAt(front);
  ASSERT_NE(shown, nullptr);
  // Taking the snapshot leaves the front target as it was; only ShowResolveSnapshot below changes
  // it.
  EXPECT_EQ(testkit::TexelAt(Read(*shown->texture), 1280, 10, 10), kGreen) << "before the frame end";
  ShowResolveSnapshot(*FrameCommandList(), shown->texture.get(), 1280, 720);
  std::vector<uint8_t> texels = Read(*shown->texture);
  EXPECT_EQ(testkit::TexelAt(texels, 1280, 0, 0), kBlue);
  EXPECT_EQ(testkit::TexelAt(texels, 1280, 1279, 719), kBlue);

  // The next frame: resolve 3 is a 64x64 copy, which is not kept; the
  // snapshot of the frame before is shown over the new front picture.
  EndFrame();
  ClearColour(kGreen);      // 0
  Copy(front, 1280, 720);   // 1
  ClearColour(kRed);        // 2
  Copy(small, 64, 64);      // 3
  // Shown at 640x360, so the snapshot covers columns 0 to 639 and rows 0 to 359 of the front
  // texture.
  ShowResolveSnapshot(*FrameCommandList(), shown->texture.get(), 640, 360);
  texels = Read(*shown->texture);
  EXPECT_EQ(testkit::TexelAt(texels, 1280, 639, 359), kBlue) << "the shown part";
  EXPECT_EQ(testkit::TexelAt(texels, 1280, 640, 360), kGreen) << "outside the shown part";
}

}  // namespace
