// StarGlyphHook through its host table slot and the stand-in game's body:
// the font patched in guest memory, the body run with the registers as they
// came, fonts left alone when they don't qualify or aren't all committed,
// and DejaVu Sans patched for the fonttools check (check_star_font.py).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "mods/star_glyph/star_glyph.h"
#include "mods/star_glyph/star_glyph_drawn.h"
#include "runtime/binding/host_table.h"
#include "runtime/kernel/threads/guest_call.h"
#include "runtime/memory/guest_memory.h"
#include "tests/support/guest_scratch.h"
#include "tests/support/standin_in_process.h"
#include "tests/support/truetype_builder.h"

namespace hooks {
void StarGlyphHook(PPCContext&, uint8_t*);
}

namespace {

constexpr uint32_t kStarGlyphFunction = 0x827CDE50;
constexpr int kBody = 49;

PPCContext g_seen;
uint64_t g_runs = 0;
void RecordingBody(PPCContext& ctx, uint8_t*) {
  g_seen = ctx;
  ++g_runs;
  ctx.r3 = 0x5EE7;
}

class StarGlyphHookTest : public ::testing::Test {
 protected:
  void SetUp() override {
    standin_ = testkit::BindStandinInProcess();
    ASSERT_NE(standin_, nullptr);
    standin_->set_body(kBody, &RecordingBody);
  }
  void TearDown() override {
    if (standin_) standin_->set_body(kBody, nullptr);
  }
  // Runs the hook on a guest context holding r4, r5 and distinct values in
  // the other registers; checks that the body saw that very context.
  void RunHook(uint32_t font, uint32_t length) {
    PPCContext ctx = testkit::MakeGuestContext();
    for (int r = 3; r <= 10; ++r) GuestRegister(ctx, r) = 0x1000 + r;
    ctx.r4 = font;
    ctx.r5 = length;
    ctx.lr = 0x82001234;
    const PPCContext before = ctx;
    const uint64_t runs = g_runs;
    hooks::StarGlyphHook(ctx, GuestBase());
    ASSERT_EQ(g_runs, runs + 1);
    EXPECT_EQ(std::memcmp(&g_seen, &before, sizeof(PPCContext)), 0);
    EXPECT_EQ(ctx.r3, 0x5EE7u);
  }
  const testkit::StandinInProcess* standin_ = nullptr;
};

testkit::TtFontShape Plain() {
  testkit::TtFontShape s;
  s.slot_lengths = {12, 20, 56, 16};
  s.cmap = {testkit::TtSubtable{3, 1, 4, {testkit::TtSegment{72, 72, int16_t(1 - 72)},
                                          testkit::TtSegment{164, 164, int16_t(2 - 164)}}}};
  return s;
}

uint32_t InGuest(const std::vector<uint8_t>& bytes) {
  const uint32_t at = testkit::GuestScratch(static_cast<uint32_t>(bytes.size()));
  std::memcpy(GuestToHost(at), bytes.data(), bytes.size());
  return at;
}

TEST_F(StarGlyphHookTest, SitsInSlot359AndReachesTheGamesBody) {
  EXPECT_EQ(HostTable()[359], reinterpret_cast<const void*>(&hooks::StarGlyphHook));
  PPCContext ctx = testkit::MakeGuestContext();
  const uint64_t runs = g_runs;
  EXPECT_EQ(GuestCall(ctx, kStarGlyphFunction, {0, 0, 0}), 0x5EE7u);
  EXPECT_EQ(g_runs, runs + 1);
}

TEST_F(StarGlyphHookTest, FontsThatDoNotQualifyStayAndTheFlagWithThem) {
  testkit::TtFontShape otto = Plain();
  otto.signature = 0x4F54544F;
  const std::vector<uint8_t> bytes = testkit::BuildTrueTypeFont(otto).bytes;
  const uint32_t at = InGuest(bytes);
  const bool drawn = mods::StarGlyphDrawn();
  RunHook(at, static_cast<uint32_t>(bytes.size()));
  EXPECT_EQ(std::memcmp(GuestToHost(at), bytes.data(), bytes.size()), 0);
  EXPECT_EQ(mods::StarGlyphDrawn(), drawn);
}

TEST_F(StarGlyphHookTest, AFontNotWhollyInCommittedMemoryIsNotRead) {
  const std::vector<uint8_t> bytes = testkit::BuildTrueTypeFont(Plain()).bytes;
  // A length that runs past the committed scratch block into the reservation's end.
  const uint32_t at = InGuest(bytes);
  ASSERT_FALSE(GuestRangeCommitted(at, 0xFFFFFFFFu - at));
  const bool drawn = mods::StarGlyphDrawn();
  RunHook(at, 0xFFFFFFFFu - at);
  EXPECT_EQ(std::memcmp(GuestToHost(at), bytes.data(), bytes.size()), 0);
  EXPECT_EQ(mods::StarGlyphDrawn(), drawn);
  RunHook(0, 0);
}

TEST_F(StarGlyphHookTest, AQualifyingFontGetsTheStarAndSetsTheFlag) {
  const testkit::TtFont font = testkit::BuildTrueTypeFont(Plain());
  const uint32_t at = InGuest(font.bytes);
  RunHook(at, static_cast<uint32_t>(font.bytes.size()));
  std::vector<uint8_t> expected = font.bytes;
  ASSERT_TRUE(mods::DrawStarGlyph(expected.data(), expected.size()));
  EXPECT_EQ(std::memcmp(GuestToHost(at), expected.data(), expected.size()), 0);
  EXPECT_TRUE(mods::StarGlyphDrawn());
  // Patching again gives the same bytes.
  RunHook(at, static_cast<uint32_t>(font.bytes.size()));
  EXPECT_EQ(std::memcmp(GuestToHost(at), expected.data(), expected.size()), 0);
}

// DejaVu Sans (Debian's fonts-dejavu-core) through the hook; with
// GV_STAR_FONT_OUT set the patched font is written there for fonttools.
TEST_F(StarGlyphHookTest, DejaVuSansGetsTheStar) {
  const char* path = std::getenv("GV_STAR_FONT");
  std::ifstream in(path ? path : "Z:\\usr\\share\\fonts\\truetype\\dejavu\\DejaVuSans.ttf", std::ios::binary);
  if (!in) GTEST_SKIP() << "DejaVuSans.ttf isn't installed";
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const uint32_t at = InGuest(bytes);
  RunHook(at, static_cast<uint32_t>(bytes.size()));
  EXPECT_NE(std::memcmp(GuestToHost(at), bytes.data(), bytes.size()), 0);
  EXPECT_TRUE(mods::StarGlyphDrawn());
  if (const char* out_path = std::getenv("GV_STAR_FONT_OUT")) {
    std::ofstream out(out_path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(GuestToHost(at)), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << out_path;
  }
}

}  // namespace
