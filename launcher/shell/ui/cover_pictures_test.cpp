/*
 * Tests how cover pictures are decoded, cropped, saved, looked up and turned into textures. The
 * decoding cases compare single pixels of prepared pictures with expected colours, because a wrong
 * crop or a swapped channel shows up at the corners. The saving cases work in a temporary folder
 * and read the stored cover back with SDL's BMP loader, so SetCover is checked by a separate
 * reader. The texture case draws on a software renderer, whose target surface can be read like any
 * other picture.
 */
#include "launcher/shell/ui/cover_pictures.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <fstream>

#include "launcher/shell/ui/cover_textures.h"
#include "runtime/log/wine_check.h"
#include "tests/support/run_program.h"

namespace {

namespace fs = std::filesystem;

using Rgb = std::array<int, 3>;
// Channels are held as int, so Near can subtract them without wrapping round.
constexpr Rgb kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kWhite{255, 255, 255};

// The pictures made by make_cover_pictures.sh beside the test program.
fs::path Picture(const char* name) { return testkit::TestProgramFolder() / L"covers" / name; }

// Lets unique_ptr free a surface through SDL, so a failing ASSERT that leaves the test early still
// releases it.
struct SurfaceDeleter {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// The colour at (x, y) of a surface of any 32-bit format.
Rgb PixelAt(SDL_Surface* s, int x, int y) {
  // Rows are found through pitch, since a row may be longer than its width times 4 bytes.
  const uint8_t* p = static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * 4;
  // The pixel is copied out rather than read through a cast pointer, which keeps clear of
  // alignment and aliasing rules. SDL_GetRGB then applies the surface's own channel order, so ABGR
  // covers and the ARGB render target both work.
  uint32_t value;
  std::memcpy(&value, p, 4);
  uint8_t r, g, b;
  SDL_GetRGB(value, s->format, &r, &g, &b);
  return {r, g, b};
}

// Within a few steps on each channel: scaling and JPEG round off.
bool Near(const Rgb& a, const Rgb& b, int tolerance = 8) {
  // Each channel must pass by itself: with tolerance 12, 243 against 255 is near and 242 is not.
  for (int i = 0; i < 3; ++i)
    if (std::abs(a[i] - b[i]) > tolerance) return false;
  return true;
}

std::string Show(const Rgb& c) {
  return std::to_string(c[0]) + "," + std::to_string(c[1]) + "," + std::to_string(c[2]);
}

struct Probe {
  int x, y;
  Rgb colour;
};

// One picture with the pixels to look at; tolerance 0 demands the exact colour.
struct DecodeCase {
  const char* picture;
  std::vector<Probe> probes;
  int tolerance;
};

// Corners and middle of the cover.
std::vector<Probe> Everywhere(const Rgb& c) {
  // The last column and row are 703 and 938, as a cover is 704 x 939. A crop that is off centre
  // would let a neighbouring band in at one of the corners.
  return {{0, 0, c}, {703, 0, c}, {0, 938, c}, {703, 938, c}, {352, 469, c}};
}

TEST(DecodeCoverPicture, CropsTheMiddleAndScalesToTheCoverSize) {
  const DecodeCase cases[] = {
      // Neither cropped nor scaled: every band edge stays on its pixel.
      {"exact.png",
       {{0, 0, kGreen}, {1, 0, kRed}, {703, 0, kRed}, {5, 469, kRed}, {5, 470, kBlue}, {0, 938, kGreen},
        {702, 938, kBlue}, {703, 938, kWhite}},
       0},
      // Only the middle 750 x 1000 (green) is kept, so no red or blue reaches the edges.
      {"square.png", Everywhere(kGreen), 8},
      // 810 x 1080 from x 555: the green band exactly.
      {"wide.png", Everywhere(kGreen), 8},
      {"wide.bmp", Everywhere(kGreen), 8},
      // 1 x 1 from y 2499: the one white pixel fills the cover.
      {"tall.png", Everywhere(kWhite), 0},
      {"magenta.jpg", Everywhere({255, 0, 255}), 12},
      {"yellow.gif", Everywhere({255, 255, 0}), 0},
      {"lime.tiff", Everywhere(kGreen), 0},
  };
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(c.picture);
    // The caller owns the returned surface, so it goes straight into a Surface.
    Surface s(DecodeCoverPicture(Picture(c.picture)));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->w, kCoverWidth);
    EXPECT_EQ(s->h, kCoverHeight);
    EXPECT_EQ(s->format->format, SDL_PIXELFORMAT_ABGR8888);
    for (const Probe& p : c.probes) {
      const Rgb got = PixelAt(s.get(), p.x, p.y);
      EXPECT_TRUE(Near(got, p.colour, c.tolerance))
          << "at " << p.x << "," << p.y << ": " << Show(got) << " instead of " << Show(p.colour);
    }
    // Bytes R, G, B, A in memory, opaque.
    const uint8_t* first = static_cast<const uint8_t*>(s->pixels);
    EXPECT_EQ(first[3], 255);
  }
}

TEST(DecodeCoverPicture, WhatItCantReadGivesNoSurface) {
  // A file that holds no picture and a file that isn't there give the same result, null, so
  // callers need one check for both.
  EXPECT_EQ(DecodeCoverPicture(Picture("text.jpg")), nullptr);
  EXPECT_EQ(DecodeCoverPicture(Picture("missing.png")), nullptr);
  // Wine's WIC has no WebP decoder; Windows may have one.
  if (WineVersion()) {
    EXPECT_EQ(DecodeCoverPicture(Picture("magenta.webp")), nullptr);
  }
}

TEST(CoverPaths, CustomInArtDefaultBesideTheLauncher) {
  // The two covers differ in folder, name prefix and extension, so saving a custom cover can't
  // overwrite the default one.
  EXPECT_EQ(CustomCoverPath(L"C:\\g", "vosk12"), fs::path(L"C:\\g\\art\\vosk12.bmp"));
  EXPECT_EQ(DefaultCoverPath(L"C:\\g", "dravik12"), fs::path(L"C:\\g\\cover-dravik12.jpg"));
}

// GoogleTest builds a new fixture object for each test, so each starts with its own temporary
// folder and an empty error.
class SetCoverTest : public ::testing::Test {
 protected:
  fs::path Custom() const { return CustomCoverPath(temp_.path(), "vosk12"); }
  testkit::TempFolder temp_;
  std::string error_;
};

TEST_F(SetCoverTest, AGoodPictureBecomesTheCustomCoverAndAChoiceReplacesItWhole) {
  // The test has not made the art folder, so success also shows that SetCover creates it.
  ASSERT_TRUE(SetCover(temp_.path(), "vosk12", Picture("magenta.jpg"), &error_)) << error_;
  Surface first(SDL_LoadBMP(Custom().string().c_str()));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->w, kCoverWidth);
  EXPECT_EQ(first->h, kCoverHeight);
  EXPECT_TRUE(Near(PixelAt(first.get(), 100, 100), {255, 0, 255}, 12));

  // Magenta and cyan differ by 255 in red and in green, far beyond the tolerance of 12, so a cover
  // left over from the first choice can't pass as the second.
  ASSERT_TRUE(SetCover(temp_.path(), "vosk12", Picture("cyan.jpg"), &error_)) << error_;
  Surface second(SDL_LoadBMP(Custom().string().c_str()));
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(Near(PixelAt(second.get(), 600, 900), {0, 255, 255}, 12));
  fs::path part = Custom();
  // The += operator appends to the file name and gives vosk12.bmp.part, where / would have made a
  // child path.
  part += L".part";
  EXPECT_FALSE(fs::exists(part));
  // The custom cover is what LoadCoverPicture gives now.
  Surface loaded(LoadCoverPicture(temp_.path(), "vosk12"));
  ASSERT_NE(loaded, nullptr);
  EXPECT_TRUE(Near(PixelAt(loaded.get(), 352, 469), {0, 255, 255}, 12));
}

TEST_F(SetCoverTest, AnUnreadablePictureKeepsTheOldCoverByteForByte) {
  ASSERT_TRUE(SetCover(temp_.path(), "vosk12", Picture("magenta.jpg"), &error_)) << error_;
  // Whole files are compared because a rewritten cover could still look the same when decoded.
  const std::string before = testkit::ReadWholeFile(Custom());
  EXPECT_FALSE(SetCover(temp_.path(), "vosk12", Picture("text.jpg"), &error_));
  EXPECT_EQ(error_, "That picture couldn't be read. Try a JPG or PNG file.");
  EXPECT_EQ(testkit::ReadWholeFile(Custom()), before);
}

TEST_F(SetCoverTest, ASaveThatFailsSaysWhereAndLeavesNoPart) {
  // A plain file named art blocks the folder of that name. The picture itself is readable, so the
  // failure comes from saving and not from decoding.
  testkit::WriteWholeFile(temp_.path() / L"art", "a file where the folder should be");
  EXPECT_FALSE(SetCover(temp_.path(), "vosk12", Picture("magenta.jpg"), &error_));
  EXPECT_EQ(error_, "The cover couldn't be saved in " + (temp_.path() / L"art").string() + ".");
  fs::path part = Custom();
  part += L".part";
  EXPECT_FALSE(fs::exists(part));
  // The blocking file must survive: SetCover may not delete it to make room for the folder.
  EXPECT_EQ(testkit::ReadWholeFile(temp_.path() / L"art"), "a file where the folder should be");
}

TEST_F(SetCoverTest, AnUnreadableCustomCoverFallsBackToTheDefault) {
  fs::create_directories(Custom().parent_path());
  // The text keeps the two letters a BMP begins with, so the file has to be rejected by what
  // follows them.
  testkit::WriteWholeFile(Custom(), "BM but not a bitmap");
  fs::copy_file(Picture("magenta.jpg"), DefaultCoverPath(temp_.path(), "vosk12"));
  Surface s(LoadCoverPicture(temp_.path(), "vosk12"));
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(Near(PixelAt(s.get(), 10, 10), {255, 0, 255}, 12));
  // The other game has neither file, and the default cover of vosk12 must not be used for it.
  EXPECT_EQ(LoadCoverPicture(temp_.path(), "dravik12"), nullptr);
}

// Textures on SDL's software renderer.
class CoverTexturesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    target_ = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
    // GoogleTest calls TearDown even after a failed ASSERT here, which is why both pointers start
    // as null.
    ASSERT_NE(target_, nullptr);
    renderer_ = SDL_CreateSoftwareRenderer(target_);
    ASSERT_NE(renderer_, nullptr);
    games_ = MakeGameEntries();
  }
  void TearDown() override {
    // Textures go first, since destroying the renderer destroys its textures too and would leave
    // the entries dangling. The surface goes last because the renderer draws into it.
    for (GameEntry& g : games_)
      if (g.cover) SDL_DestroyTexture(g.cover);
    SDL_DestroyRenderer(renderer_);
    SDL_FreeSurface(target_);
  }
  testkit::TempFolder temp_;
  SDL_Surface* target_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::array<GameEntry, kGameCount> games_;
};

TEST_F(CoverTexturesTest, EachCardGetsItsCoverOrNone) {
  // With an empty folder both covers stay null, which is not an error: the card then draws a
  // placeholder.
  LoadCoverTextures(games_, temp_.path(), renderer_);
  EXPECT_EQ(games_[0].cover, nullptr);
  EXPECT_EQ(games_[1].cover, nullptr);

  // Game 1 gets just a default cover and game 0 just a custom one, so a single load covers both
  // sources.
  fs::copy_file(Picture("cyan.jpg"), DefaultCoverPath(temp_.path(), games_[1].game_id));
  std::string error;
  ASSERT_TRUE(SetCover(temp_.path(), games_[0].game_id, Picture("magenta.jpg"), &error)) << error;
  LoadCoverTextures(games_, temp_.path(), renderer_);
  for (GameEntry& g : games_) {
    ASSERT_NE(g.cover, nullptr) << g.game_id;
    int w = 0, h = 0;
    SDL_QueryTexture(g.cover, nullptr, nullptr, &w, &h);
    EXPECT_EQ(w, kCoverWidth);
    EXPECT_EQ(h, kCoverHeight);
    SDL_ScaleMode mode;
    ASSERT_EQ(SDL_GetTextureScaleMode(g.cover, &mode), 0);
    EXPECT_EQ(mode, SDL_ScaleModeLinear);
  }
  // The custom cover drawn: magenta on the software target.
  SDL_RenderCopy(renderer_, games_[0].cover, nullptr, nullptr);
  // With null rectangles the whole cover is stretched over the 64 x 64 target, so its middle pixel
  // must be magenta.
  EXPECT_TRUE(Near(PixelAt(target_, 32, 32), {255, 0, 255}, 12));

  // Both files gone: a reload leaves both cards without a cover.
  fs::remove(CustomCoverPath(temp_.path(), games_[0].game_id));
  fs::remove(DefaultCoverPath(temp_.path(), games_[1].game_id));
  // The second load has live textures to replace, so this also covers freeing them and clearing
  // the pointers.
  LoadCoverTextures(games_, temp_.path(), renderer_);
  EXPECT_EQ(games_[0].cover, nullptr);
  EXPECT_EQ(games_[1].cover, nullptr);
}

}  // namespace
