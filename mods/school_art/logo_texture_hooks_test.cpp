// The logo textures with a stand-in texture body: it reads the owner's data
// words, calls the skip and result hooks from their return addresses, and
// makes a guest texture object with a function table (entry 0 takes a
// reference, entry 1 drops one). The hook makes and caches a texture, hands
// out the cached one with one more reference, makes a stale picture again
// and releases the textures of pictures no team shows.
#include <gtest/gtest.h>

#include <vector>

#include "mods/school_art/logo_texture_cache.h"
#include "mods/team_logos/logo_pictures.h"
#include "tests/support/hook_slots.h"
#include "tests/support/log_capture.h"

namespace {

using testkit::R32;
using testkit::W32;

constexpr uint32_t kTakeFunction = 0x83210000, kDropFunction = 0x83210010;
constexpr uint32_t kDataAddress = 0x18980, kDataLength = 0x18984;
constexpr int kTextureBody = 21, kSkipBody = 64, kMemoryBody = 67;
constexpr uint32_t kGameMemory = 0x7E000000;

// Objects: +0 the table, +4 references, +8 the texture memory, +12 the data
// address and +16 the data length the body saw.
uint32_t g_table = 0;
std::vector<uint32_t> g_made;
bool g_take_memory = true;

void TakeReference(PPCContext& ctx, uint8_t*) {
  const uint32_t o = static_cast<uint32_t>(ctx.r3);
  W32(o + 4, R32(o + 4) + 1);
}
void DropReference(PPCContext& ctx, uint8_t*) {
  const uint32_t o = static_cast<uint32_t>(ctx.r3);
  W32(o + 4, R32(o + 4) - 1);
}

uint64_t CallSlot(size_t slot, const PPCContext& from, uint32_t lr, uint64_t r3, uint64_t r4) {
  alignas(64) PPCContext c = from;
  c.lr = lr, c.r3 = r3, c.r4 = r4;
  reinterpret_cast<PPCFunc*>(const_cast<void*>(HostTable()[slot]))(c, GuestBase());
  return c.r3;
}

void GameTexture(PPCContext& ctx, uint8_t*) {
  const uint32_t result = static_cast<uint32_t>(ctx.r3), owner = static_cast<uint32_t>(ctx.r4);
  const uint32_t o = testkit::GuestScratch(32);
  W32(o, g_table);
  W32(o + 4, 1);  // the result record's reference
  // The step the host's data makes unneeded answers 0x99 when it runs.
  CallSlot(373, ctx, 0x82526BB8, 0, 0);
  W32(o + 8, g_take_memory ? static_cast<uint32_t>(CallSlot(376, ctx, 0x82526A3C, 0, 0x100000)) : kGameMemory);
  W32(o + 12, R32(owner + kDataAddress));
  W32(o + 16, R32(owner + kDataLength));
  W32(result, o);
  GuestToHost(result)[4] = 1;
  g_made.push_back(o);
  ctx.r3 = result;
}
void GameSkippedStep(PPCContext& ctx, uint8_t*) { ctx.r3 = 0x99; }
void GameMemory(PPCContext& ctx, uint8_t*) { ctx.r3 = kGameMemory; }

class LogoTextures : public testkit::HookSlots {
 protected:
  void SetUp() override {
    HookSlots::SetUp();
    SetBody(kTextureBody, &GameTexture);
    SetBody(kSkipBody, &GameSkippedStep);
    SetBody(kMemoryBody, &GameMemory);
    testkit::PlaceGuestFake(kTakeFunction, &TakeReference);
    testkit::PlaceGuestFake(kDropFunction, &DropReference);
    g_table = testkit::GuestScratch(16);
    W32(g_table, kTakeFunction);
    W32(g_table + 4, kDropFunction);
    owner_ = testkit::GuestScratch(kDataLength + 16);
    W32(owner_ + kDataAddress, 0xAAAA0000);
    W32(owner_ + kDataLength, 0xBBBB);
    result_ = testkit::GuestScratch(16);
    g_made.clear();
    g_take_memory = true;
    // Pictures 402 and 403, shown by teams 1 and 2.
    std::lock_guard<std::mutex> hold_map(mods::TeamLogoMapMutex());
    std::lock_guard<std::mutex> hold(mods::LogoSlotMutex());
    for (uint32_t i = 0; i < 2; ++i)
      mods::LogoPictureSlots().push_back({i, testkit::GuestScratch(64), 40 + i, 0, 0});
    mods::TeamLogoMap()[1] = {402, 0};
    mods::TeamLogoMap()[2] = {403, 0};
  }
  void TearDown() override {
    {
      std::lock_guard<std::mutex> hold_texture(mods::LogoTextureMutex());
      std::lock_guard<std::mutex> hold_map(mods::TeamLogoMapMutex());
      std::lock_guard<std::mutex> hold(mods::LogoSlotMutex());
      mods::LogoTextureCache().clear();
      mods::LogoPictureSlots().clear();
      mods::StaleLogoPictures().clear();
      mods::TeamLogoMap().clear();
    }
    HookSlots::TearDown();
  }
  // The texture of picture p into the result record; the hook's r3.
  uint64_t Texture(uint32_t p, uint32_t owner = 0xFFFFFFFF) {
    W32(result_, 0);
    GuestToHost(result_)[4] = 0;
    ctx_.r6 = p;
    return Call(327, result_, owner == 0xFFFFFFFF ? owner_ : owner);
  }
  static mods::LogoPictureSlot Slot(uint32_t p) {
    std::lock_guard<std::mutex> hold(mods::LogoSlotMutex());
    return mods::LogoPictureSlots()[p - 402];
  }
  static bool Cached(uint32_t p, uint32_t& object) {
    std::lock_guard<std::mutex> hold(mods::LogoTextureMutex());
    const auto it = mods::LogoTextureCache().find(p);
    if (it == mods::LogoTextureCache().end()) return false;
    object = it->second;
    return true;
  }
  uint32_t Refs(uint32_t object) const { return R32(object + 4); }

  uint32_t owner_ = 0, result_ = 0;
};

TEST_F(LogoTextures, TheFirstUseMakesAndCachesTheSecondHandsItOut) {
  testkit::LogCapture log;
  const uint64_t skipped_runs = Runs(kSkipBody);
  EXPECT_EQ(Texture(402), result_);
  ASSERT_EQ(g_made.size(), 1u);
  const uint32_t o = g_made[0];
  EXPECT_EQ(R32(result_), o);
  // The game's texture code saw the slot's picture and took its memory.
  const mods::LogoPictureSlot slot = Slot(402);
  EXPECT_NE(slot.texture, 0u);
  EXPECT_EQ(R32(o + 8), slot.texture);
  EXPECT_EQ(R32(o + 12), slot.picture);
  EXPECT_EQ(R32(o + 16), 40u);
  EXPECT_EQ(R32(owner_ + kDataAddress), 0xAAAA0000u);  // put back
  EXPECT_EQ(R32(owner_ + kDataLength), 0xBBBBu);
  EXPECT_EQ(Refs(o), 2u);  // the result's and the cache's
  EXPECT_EQ(Runs(kSkipBody), skipped_runs);  // skipped inside the scope
  EXPECT_EQ(log.Count("game mods: texture of logo picture 402"), 1u);
  EXPECT_EQ(log.Count("made in the game's memory"), 0u);

  // Again: the cached object with one more reference, no new texture.
  EXPECT_EQ(Texture(402), result_);
  EXPECT_EQ(g_made.size(), 1u);
  EXPECT_EQ(R32(result_), o);
  EXPECT_EQ(GuestToHost(result_)[4], 1u);
  EXPECT_EQ(Refs(o), 3u);
  EXPECT_EQ(Slot(402).texture, slot.texture);  // the memory stays the slot's
}

TEST_F(LogoTextures, AStalePictureIsReleasedAndMadeAgainFromItsNewBytes) {
  Texture(402);
  const uint32_t old = g_made[0];
  {
    std::lock_guard<std::mutex> hold(mods::LogoSlotMutex());
    mods::LogoPictureSlots()[0].bytes = 50;
    mods::StaleLogoPictures().insert(402);
  }
  Texture(402);
  ASSERT_EQ(g_made.size(), 2u);
  EXPECT_EQ(Refs(old), 1u);  // the cache's reference dropped
  uint32_t cached = 0;
  ASSERT_TRUE(Cached(402, cached));
  EXPECT_EQ(cached, g_made[1]);
  EXPECT_EQ(R32(g_made[1] + 16), 50u);
  std::lock_guard<std::mutex> hold(mods::LogoSlotMutex());
  EXPECT_TRUE(mods::StaleLogoPictures().empty());
}

TEST_F(LogoTextures, TexturesOfPicturesNoTeamShowsAreReleased) {
  Texture(402);
  Texture(403);
  const uint32_t first = g_made[0], second = g_made[1];
  uint32_t object = 0;
  EXPECT_TRUE(Cached(402, object));
  {
    std::lock_guard<std::mutex> hold(mods::TeamLogoMapMutex());
    mods::TeamLogoMap().erase(1);
    mods::TeamLogoMap().erase(2);
  }
  // Made now: 402 is in use as the picture asked for; 403 goes.
  {
    std::lock_guard<std::mutex> hold(mods::LogoSlotMutex());
    mods::StaleLogoPictures().insert(402);
  }
  Texture(402);
  EXPECT_FALSE(Cached(403, object));
  EXPECT_EQ(Refs(second), 1u);
  EXPECT_EQ(Refs(first), 1u);
  ASSERT_TRUE(Cached(402, object));
  EXPECT_EQ(object, g_made[2]);
}

TEST_F(LogoTextures, ATextureInTheGamesMemoryIsCachedAndLogged) {
  g_take_memory = false;
  testkit::LogCapture log;
  Texture(403);
  EXPECT_EQ(log.Count("game mods: the texture of logo picture 403 was made in the game's memory"), 1u);
  uint32_t object = 0;
  ASSERT_TRUE(Cached(403, object));
  EXPECT_EQ(R32(object + 8), kGameMemory);
  // The offered memory stays the slot's, untaken, for the next time.
  EXPECT_NE(Slot(403).texture, 0u);
  // Outside a texture creation the two inner hooks leave the game's bodies.
  EXPECT_EQ(CallSlot(373, ctx_, 0x82526BB8, 5, 0), 0x99u);
  EXPECT_EQ(CallSlot(376, ctx_, 0x82526A3C, 5, 16), kGameMemory);
}

TEST_F(LogoTextures, TheInnerHooksServeOnlyTheirCallersAndSizes) {
  mods::LogoTextureScope& scope = mods::ThisThreadLogoTextureScope();
  scope = {1, 0x40000000, mods::kLogoTextureBytes};
  EXPECT_EQ(CallSlot(373, ctx_, 0x82526BBC, 5, 0), 0x99u);
  EXPECT_EQ(CallSlot(373, ctx_, 0x82526BB8, 5, 0), 5u);
  EXPECT_EQ(CallSlot(376, ctx_, 0x82526A40, 5, 16), kGameMemory);
  EXPECT_EQ(CallSlot(376, ctx_, 0x825269E0, 5, mods::kLogoTextureBytes + 1), kGameMemory);
  EXPECT_EQ(CallSlot(376, ctx_, 0x825269E0, 5, mods::kLogoTextureBytes), 0x40000000u);
  EXPECT_EQ(scope.memory, 0u);  // taken once
  EXPECT_EQ(CallSlot(376, ctx_, 0x825269E0, 5, 16), kGameMemory);
  scope = {};
}

TEST_F(LogoTextures, OtherPicturesAndNoOwnerAreTheGamesOwn) {
  for (uint32_t p : {401u, 404u, 125u}) {
    Texture(p);
    EXPECT_EQ(R32(g_made.back() + 12), 0xAAAA0000u) << p;  // the game's own data
    EXPECT_EQ(R32(g_made.back() + 8), kGameMemory) << p;
  }
  const uint64_t runs = Runs(kTextureBody);
  ctx_.r6 = 402;
  Call(327, result_, 0);
  EXPECT_EQ(Runs(kTextureBody), runs + 1);
  uint32_t object = 0;
  EXPECT_FALSE(Cached(402, object));
  EXPECT_EQ(Slot(402).texture, 0u);
}

}  // namespace
