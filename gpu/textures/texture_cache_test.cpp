// The texture cache on the renderer's device with guest memory and
// registers set directly: shared keys, re-uploads, the skipped checks of
// stable textures, textures drawn by resolves, resolve views, eviction and
// bad input.
#include "gpu/textures/texture_cache.h"

#include <cstdio>
#include <cstring>
#include <set>

#include "gpu/edram/edram_registers.h"
#include "gpu/renderer/renderer_state.h"
#include "gpu/renderer/texture_slots.h"
#include "gpu/targets/edram_surfaces.h"
#include "gpu/targets/flush_commands.h"
#include "gpu/targets/resolve_targets.h"
#include "gpu/textures/texture_eviction.h"
#include "gpu/textures/texture_rules.h"
#include "runtime/memory/guest_bytes.h"
#include "tests/support/log_capture.h"
#include "tests/support/pm4_stream.h"
#include "tests/support/renderer_fixture.h"

namespace {

using testkit::RendererFixture;

constexpr uint32_t kRed = 0xFF0000FF;  // R8G8B8A8 bytes read little-endian
constexpr uint32_t kGreen = 0xFF00FF00;
// Red FF, green 80, blue 00: with red and blue exchanged it would read back as 0xFFFF8000, so a
// wrong channel order shows.
constexpr uint32_t kOrange = 0xFF0080FF;
constexpr uint32_t kBlueish = 0xFFCC6633;

// Tests fill this by position, as in {base, 6, 64, 64, false}, so the order of the members is part
// of its use.
struct FetchFields {
  uint32_t base = 0;
  uint32_t format = 6;
  uint32_t width = 64, height = 64;
  bool tiled = true;
  uint32_t endian = 2;
  uint32_t mip = 0;
  uint32_t max_mip = 0;
  uint32_t type = 2;
};

// Packs the fields into fetch words. Pitch counts blocks of 32 texels, rounded up: width 64 gives
// 2, width 33 also 2. Sizes are stored minus one, so neither may be 0, and the low 12 bits of base
// and mip are cut off, so both must be multiples of 4096.
TextureFetchConstant Fetch(const FetchFields& s) {
  TextureFetchConstant c;
  const uint32_t pitch = (s.width + 31) / 32;
  c.words[0] = s.type | pitch << 22 | (s.tiled ? 1u << 31 : 0);
  c.words[1] = s.format | s.endian << 6 | (s.base & 0xFFFFF000u);
  c.words[2] = (s.width - 1) | (s.height - 1) << 13;
  c.words[3] = 0x688u << 1;  // x y z w
  c.words[4] = s.max_mip << 6;
  c.words[5] = 1u << 9 | (s.mip & 0xFFFFF000u);
  return c;
}

class TextureCacheTest : public RendererFixture {
 protected:
  void SetUp() override {
    RendererFixture::SetUp();
    Renderer().frame_number = 10;
  }
  void TearDown() override {
    RendererFixture::TearDown();
    for (const pm4test::PhysicalBlock& b : blocks_) pm4test::FreePhysical(b);
  }
  pm4test::PhysicalBlock Block(uint32_t size) {
    pm4test::PhysicalBlock b = pm4test::AllocPhysical(size);
    std::memset(GuestToHost(b.guest), 0, size);
    blocks_.push_back(b);
    return b;
  }
  // Every 8_8_8_8 texel of the block (endian mode 2) set to one colour.
  static void FillColour(const pm4test::PhysicalBlock& b, uint32_t colour, uint32_t bytes) {
    // With one colour everywhere the tiled and linear layouts hold the same bytes, so no test has
    // to compute tiled addresses.
    for (uint32_t i = 0; i < bytes; i += 4) StoreBE32(GuestToHost(b.guest + i), colour);
  }
  static uint32_t Bind(const TextureFetchConstant& c, uint32_t* heap = nullptr) {
    // 99 is no heap, so a bind that failed to write *heap would show in the test.
    uint32_t h = 99;
    const uint32_t slot = BindTextures(&c, &h);
    if (heap) *heap = h;
    return slot;
  }
  // Null when the constant has no entry, as after a failed bind or when a resolve view served it.
  // The pointer holds until that entry is dropped, since unordered_map does not move its elements.
  static CachedTexture* Entry(const TextureFetchConstant& c) {
    auto it = TextureCache().textures.find(TextureKey(c));
    return it == TextureCache().textures.end() ? nullptr : &it->second;
  }
  static void NextFrame() {
    Renderer().frame_number += 1;
    Renderer().upload.Reset();
  }
  static void Scissor(uint32_t right, uint32_t bottom) {
    Reg(PA_SC_WINDOW_SCISSOR_TL, 0);
    Reg(PA_SC_WINDOW_SCISSOR_BR, right | bottom << 16);
  }
  // EDRAM render target 0 cleared to a packed colour, then copied (8_8_8_8,
  // endian mode 2) to address at width x height.
  static void ResolveColour(uint32_t packed, uint32_t address, uint32_t width, uint32_t height,
                            uint32_t info = 6u << 7 | 2) {
    Reg(RB_SURFACE_INFO, 1280);
    Reg(RB_COLOR_INFO, 0);
    // A fatal assertion in a helper leaves only the helper; the calling test goes on.
    ASSERT_NE(GetEdramSurface(0, false, 720), nullptr);
    // The clear covers the whole 1280x720 surface; the scissor is then narrowed so the second
    // ResolveEdram copies just width x height.
    Scissor(1280, 720);
    Reg(RB_COPY_CONTROL, 3u << 20 | 0x100);
    Reg(RB_COLOR_CLEAR, packed);
    ResolveEdram();
    Scissor(width, height);
    Reg(RB_COPY_CONTROL, 0);
    Reg(RB_COPY_DEST_BASE, address);
    Reg(RB_COPY_DEST_PITCH, width | height << 16);
    Reg(RB_COPY_DEST_INFO, info);
    ResolveEdram();
  }

  std::vector<pm4test::PhysicalBlock> blocks_;
};

TEST_F(TextureCacheTest, ClampAndFilterShareOneTextureAndTypeZeroGivesSlotOne) {
  const pm4test::PhysicalBlock b = Block(64 * 64 * 4);
  FillColour(b, kRed, 64 * 64 * 4);
  TextureFetchConstant plain = Fetch({b.physical});
  TextureFetchConstant clamped = plain;
  clamped.words[0] |= 0x2A << 10;    // clamp modes
  clamped.words[3] |= 0x15u << 19;   // filters
  clamped.words[4] |= 0x7u << 13;    // LOD bias bits outside the key
  testkit::LogCapture log;
  uint32_t heap = 9;
  const uint32_t slot = Bind(plain, &heap);
  // Slot 0 means failure and 1 answers constants of other types, so real textures start at 2.
  EXPECT_GE(slot, 2u);
  EXPECT_EQ(heap, 0u);
  // Words 3 and 4 are not part of the memo's index, and the changed bits of word 0 are shifted out
  // of it: clamped meets plain's memo, fails the word comparison and must find the same entry by
  // its key.
  EXPECT_EQ(Bind(clamped), slot);
  NextFrame();
  EXPECT_EQ(Bind(clamped), slot);
  EXPECT_EQ(TextureCache().textures.size(), 1u);
  char line[128];
  std::snprintf(line, sizeof line, "host render: 2D texture 64x64 format 6 tiled, 1 levels, at %08X -> heap %u",
                b.physical, slot);
  EXPECT_EQ(log.Count(line), 1u) << log.Text();
  EXPECT_EQ(testkit::TexelAt(Read(*Entry(plain)->texture), 64, 5, 9), kRed);

  for (uint32_t type : {0u, 1u, 3u}) {
    TextureFetchConstant other = plain;
    other.words[0] = (other.words[0] & ~3u) | type;
    heap = 9;
    EXPECT_EQ(Bind(other, &heap), 1u) << type;
    EXPECT_EQ(heap, 0u);
  }
}

// The first bind creates the texture and the next two find a new hash, so three colours make two
// changes.
TEST_F(TextureCacheTest, TextureChangedEveryFrameIsUploadedEveryFrame) {
  const pm4test::PhysicalBlock b = Block(64 * 64 * 4);
  const TextureFetchConstant c = Fetch({b.physical, 6, 64, 64, false});
  const uint32_t colours[3] = {kRed, kGreen, kOrange};
  for (uint32_t frame = 0; frame < 3; ++frame) {
    FillColour(b, colours[frame], 64 * 64 * 4);
    ASSERT_NE(Bind(c), 0u);
    ASSERT_NE(Entry(c), nullptr);
    EXPECT_EQ(testkit::TexelAt(Read(*Entry(c)->texture), 64, 63, 63), colours[frame]) << frame;
    NextFrame();
  }
  EXPECT_EQ(Entry(c)->change_count, 2u);
  ASSERT_EQ(TextureCache().changes.count(b.physical), 1u);
  EXPECT_EQ(TextureCache().changes[b.physical].count, 2u);
  EXPECT_EQ(TextureChangesLine(), [&] {
    char text[96];
    std::snprintf(text, sizeof text, "host render: 1 textures changed: %08X 64x64 f6 l1 d1 x2;", b.physical);
    return std::string(text);
  }());
}

// 1024x1024 8_8_8_8 is 4 MiB: once changed, it is still checked by its
// fingerprint alone after 61 stable checks, fully hashed on one frame in eight.
TEST_F(TextureCacheTest, LargeTextureChangedOnceIsHashedEveryEighthFrameOnceStable) {
  const uint32_t bytes = 1024 * 1024 * 4;
  const pm4test::PhysicalBlock b = Block(bytes);
  FillColour(b, kRed, bytes);
  const TextureFetchConstant c = Fetch({b.physical, 6, 1024, 1024, true});
  ASSERT_NE(Bind(c), 0u);
  NextFrame();
  // One texel, at byte 49380, is enough to change the hash; that sets unchanged_count back to 0,
  // so the 61 stable checks are counted from here.
  StoreBE32(GuestToHost(b.guest + 12345 * 4), kGreen);
  Bind(c);
  ASSERT_EQ(Entry(c)->change_count, 1u);
  const uint32_t slot = Entry(c)->slot;
  Flush();
  uint32_t hashed = 0, skipped_early = 0;
  std::set<uint32_t> hashed_frames;
  for (uint32_t n = 0; n < 61 + 32; ++n) {
    NextFrame();
    // Discards the ticks so far, so the second call tells whether this one bind hashed.
    TakeTextureTicks();
    Bind(c);
    const bool full = TakeTextureTicks().hashing != 0;
    if (n < 61) {
      skipped_early += full ? 0 : 1;
    } else if (full) {
      ++hashed;
      hashed_frames.insert(Renderer().frame_number);
    }
  }
  EXPECT_EQ(skipped_early, 0u) << "every check is full until 61 stable ones";
  // In the 32 frames after the 61 stable checks, slot + frame is a multiple of eight four times.
  // Adding the slot lets the full hashes of different textures fall on different frames.
  EXPECT_EQ(hashed, 4u);
  for (uint32_t f : hashed_frames) EXPECT_EQ((slot + f) % 8, 0u) << f;
  EXPECT_EQ(Entry(c)->change_count, 1u);
}

// The texture asks for 7 levels, 64x64 down to 1x1, but resolves cover just the 64x64 and 32x32
// ones, so the host texture is created with 2.
TEST_F(TextureCacheTest, MippedTextureResolvedAtLevelsZeroAndOneGetsTwoHostLevels) {
  const pm4test::PhysicalBlock base = Block(64 * 64 * 4);
  const pm4test::PhysicalBlock mips = Block(8 * 4096);
  ResolveColour(kOrange, base.physical, 64, 64);
  ResolveColour(kBlueish, mips.physical, 32, 32);
  const TextureFetchConstant c = Fetch({base.physical, 6, 64, 64, true, 2, mips.physical, 6});
  testkit::LogCapture log;
  ASSERT_NE(Bind(c), 0u);
  CachedTexture* e = Entry(c);
  ASSERT_NE(e, nullptr);
  EXPECT_TRUE(e->drawn);
  EXPECT_FALSE(e->swapped);
  EXPECT_EQ(e->levels, 2u);
  EXPECT_EQ(e->texture->desc().levels, 2u);
  EXPECT_EQ(TextureCache().resolvable_keys.size(), 1u);
  EXPECT_EQ(log.Count(", 2 levels drawn by the game, at "), 1u) << log.Text();
  EXPECT_EQ(testkit::TexelAt(Read(*e->texture), 64, 10, 50), kOrange);

  // A new resolve into level 0 is copied into the texture.
  NextFrame();
  // No bind follows: the resolve itself has to write into the existing texture, and e stays valid
  // only because the entry is updated and not dropped.
  ResolveColour(kRed, base.physical, 64, 64);
  EXPECT_EQ(testkit::TexelAt(Read(*e->texture), 64, 33, 20), kRed);
}

TEST_F(TextureCacheTest, ResolveTargetServesAViewUntilTheProcessorRewritesIt) {
  const pm4test::PhysicalBlock b = Block(64 * 64 * 4);
  ResolveColour(kOrange, b.physical, 64, 64);
  const TextureFetchConstant c = Fetch({b.physical});
  testkit::LogCapture log;
  const uint32_t view_slot = Bind(c);
  EXPECT_NE(view_slot, 0u);
  EXPECT_EQ(TextureCache().views.size(), 1u);
  EXPECT_TRUE(TextureCache().textures.empty());
  NextFrame();
  EXPECT_EQ(Bind(c), view_slot) << "guest memory still holds the write-back";

  NextFrame();
  // The guest bytes no longer match what the resolve wrote back, so the view is refused and the
  // bind falls through to an ordinary texture made from guest memory.
  FillColour(b, kGreen, 64 * 64 * 4);
  const uint32_t slot = Bind(c);
  EXPECT_NE(slot, 0u);
  NextFrame();
  Bind(c);
  char line[96];
  std::snprintf(line, sizeof line, "host render: the CPU reused resolve target %08X", b.physical);
  EXPECT_EQ(log.Count(line), 1u);
  ASSERT_NE(Entry(c), nullptr);
  EXPECT_EQ(testkit::TexelAt(Read(*Entry(c)->texture), 64, 40, 7), kGreen);
}

// Binds repeat within a frame from a memo, until a resolve lands.
TEST_F(TextureCacheTest, ResolveWithinTheFrameIsSeenByTheNextBind) {
  const pm4test::PhysicalBlock b = Block(64 * 64 * 4);
  FillColour(b, kGreen, 64 * 64 * 4);
  const TextureFetchConstant c = Fetch({b.physical});
  const uint32_t cached = Bind(c);
  ASSERT_NE(cached, 0u);
  EXPECT_EQ(Bind(c), cached);
  // Frame and words stay the same, so the memo misses because the resolve moved the total it was
  // stored with; the next bind can then reach the resolve view.
  ResolveColour(kOrange, b.physical, 64, 64);
  const uint32_t view = Bind(c);
  EXPECT_NE(view, 0u);
  EXPECT_NE(view, cached);
  EXPECT_EQ(TextureCache().views.size(), 1u);
}

// A texture larger than the target it reads: the copy holds the target in
// its top-left corner and transparent black elsewhere.
TEST_F(TextureCacheTest, ResizedCopyOfATargetIsTransparentBlackOutsideTheTarget) {
  const pm4test::PhysicalBlock b = Block(64 * 64 * 4);
  ResolveColour(kOrange, b.physical, 32, 32);
  const TextureFetchConstant c = Fetch({b.physical, 6, 64, 64});
  ASSERT_NE(Bind(c), 0u);
  ASSERT_EQ(TextureCache().resized.size(), 1u);
  gfx::Texture& copy = *TextureCache().resized.begin()->second.texture;
  const std::vector<uint8_t> texels = Read(copy);
  // (10, 10) is inside the 32x32 target; the next points leave it to the right, below and on both
  // axes.
  EXPECT_EQ(testkit::TexelAt(texels, 64, 10, 10), kOrange);
  EXPECT_EQ(testkit::TexelAt(texels, 64, 40, 10), 0u);
  EXPECT_EQ(testkit::TexelAt(texels, 64, 10, 40), 0u);
  EXPECT_EQ(testkit::TexelAt(texels, 64, 63, 63), 0u);
}

// VOSK_TEXTURE_SLOTS=64: heap 0 over seven-eighths full drops textures idle
// for 120 frames at the next multiple of 32, drawn ones after 1200.
TEST_F(TextureCacheTest, EvictionByHeapUseAndSlotsReturnThreeFramesLater) {
  Renderer().descriptor_slots = DescriptorSlots(64);
  Renderer().frame_number = 100;
  // A 32x32 8_8_8_8 texture is 32 * 32 * 4 = 4096 bytes, so each gets a page and a key of its own;
  // 56 of them are seven-eighths of 64 slots.
  const pm4test::PhysicalBlock b = Block(56 * 4096);
  std::vector<TextureFetchConstant> fetches;
  std::set<uint32_t> slots;
  for (uint32_t i = 0; i < 56; ++i) {
    fetches.push_back(Fetch({b.physical + i * 4096, 6, 32, 32, true}));
    const uint32_t slot = Bind(fetches.back());
    ASSERT_NE(slot, 0u) << i;
    slots.insert(slot);
  }
  // Marked by hand, as no resolve ran: the second half now has the longer idle limit.
  for (uint32_t i = 28; i < 56; ++i) Entry(fetches[i])->drawn = true;
  testkit::LogCapture log;
  // All were last bound at frame 100, so they are idle for 92 frames here and for 124 at frame
  // 224, on either side of 120.
  EvictTextures(192);
  EXPECT_EQ(TextureCache().textures.size(), 56u);
  Renderer().frame_number = 224;
  EvictTextures(224);
  EXPECT_EQ(TextureCache().textures.size(), 28u) << "the 28 not drawn went";
  EXPECT_EQ(log.Count("host render: dropped 28 textures and 0 views not used lately; 28 and 0 left"), 1u)
      << log.Text();
  EXPECT_EQ(Entry(fetches[0]), nullptr);
  ASSERT_NE(Entry(fetches[30]), nullptr);

  // The freed slots come back from frame 227 on.
  Renderer().frame_number = 226;
  const uint32_t early = AllocDescriptorSlot(0);
  EXPECT_EQ(slots.count(early), 0u);
  Renderer().frame_number = 227;
  EXPECT_EQ(slots.count(AllocDescriptorSlot(0)), 1u);

  // At most half the heap is in use now: no eviction however long they idle.
  EvictTextures(1312);
  EXPECT_EQ(TextureCache().textures.size(), 28u);
}

TEST_F(TextureCacheTest, DrawnTexturesGoAfterTenTimesTheIdleLimit) {
  Renderer().descriptor_slots = DescriptorSlots(64);
  Renderer().frame_number = 100;
  const pm4test::PhysicalBlock b = Block(56 * 4096);
  std::vector<TextureFetchConstant> fetches;
  for (uint32_t i = 0; i < 56; ++i) {
    fetches.push_back(Fetch({b.physical + i * 4096, 6, 32, 32, true}));
    ASSERT_NE(Bind(fetches.back()), 0u);
    Entry(fetches.back())->drawn = true;
  }
  // At 1280 the textures are idle for 1180 frames and stay; at 1312 it is 1212 and all go. The
  // heap remains full until then, since none is dropped before.
  for (uint32_t frame = 128; frame <= 1280; frame += 32) EvictTextures(frame);
  EXPECT_EQ(TextureCache().textures.size(), 56u);
  EvictTextures(1312);
  EXPECT_TRUE(TextureCache().textures.empty());
}

TEST_F(TextureCacheTest, BadInputGivesSlotZero) {
  const pm4test::PhysicalBlock b = Block(64 * 64 * 4);
  testkit::LogCapture log;
  const TextureFetchConstant unsupported = Fetch({b.physical, 7});
  EXPECT_EQ(Bind(unsupported), 0u);
  // Slot 0 is kept in the memo too; the new frame makes the second bind reach the format lookup
  // again, where the log key holds the message back.
  NextFrame();
  EXPECT_EQ(Bind(unsupported), 0u);
  EXPECT_EQ(log.Count("host render: texture format 7 not supported yet"), 1u);

  const TextureFetchConstant unmapped = Fetch({0x1FF00000, 6});
  EXPECT_EQ(Bind(unmapped), 0u);
  EXPECT_EQ(Bind(unmapped), 0u);
  EXPECT_EQ(log.Count("host render: texture at 1FF00000 is not allocated"), 1u);

  // A full upload buffer: no texture, the slot handed back.
  const uint32_t in_use = Renderer().descriptor_slots.Occupancy(0);
  ASSERT_NE(FrameCommandList(), nullptr);  // the frame's commands have begun
  // 1024 bytes are left and the texture needs 64 * 64 * 4 = 16384, so the upload fails after slot
  // and entry were made, and both must be undone.
  Renderer().upload.used = kUploadBufferBytes - 1024;
  EXPECT_EQ(Bind(Fetch({b.physical, 6, 64, 64, false})), 0u);
  EXPECT_TRUE(TextureCache().textures.empty());
  EXPECT_EQ(Renderer().descriptor_slots.Occupancy(0), in_use);
  EXPECT_EQ(log.Count("host render: upload buffer full this frame"), 1u);
  EXPECT_TRUE(TextureChangesLine().empty());
}

}  // namespace
