/*
 * Makes a logo picture by sending the logo number to one of three sources and colouring what comes
 * back. Team logos are decoded and recoloured; 2007 logos are palette indices, enlarged once and
 * painted anew on each call; 2009 pictures are either mixed as a mask or have their alpha mapped
 * and are then recoloured. The 2007 records are kept between calls and guarded by g_2007_mutex.
 */
#include "mods/addon_logos/logo_picture.h"

#include <algorithm>
#include <mutex>

#include "mods/addon_logos/index_picture.h"
#include "mods/addon_logos/logo_colours.h"
#include "mods/addon_logos/logo_files.h"
#include "mods/addon_logos/logo_recolour.h"
#include "mods/xpr/xpr_picture.h"
#include "services/fs/guest_paths.h"

namespace mods {
namespace {

constexpr uint32_t kColourMaskKind = 1;

// The 2007 records, loaded once and given their index pictures on first
// use, all under one mutex.
std::mutex g_2007_mutex;
// A flag of its own, as an empty list is also what a missing file gives; testing for that would
// read the file again on each call.
bool g_2007_loaded = false;
std::vector<Logos07Record>& Records2007() {
  static std::vector<Logos07Record> records;
  return records;
}

void SetPaletteColour(uint8_t* entry, uint32_t rgb) {
  entry[0] = static_cast<uint8_t>(rgb >> 16);
  entry[1] = static_cast<uint8_t>(rgb >> 8);
  entry[2] = static_cast<uint8_t>(rgb);
}

std::vector<uint8_t> Make2007Picture(const CustomLogoChoice& choice) {
  uint8_t palette[kLogoPaletteBytes];
  IndexPicture picture;
  {
    std::lock_guard<std::mutex> lock(g_2007_mutex);
    if (!g_2007_loaded) {
      Records2007() = LoadLogos07Records();
      g_2007_loaded = true;
    }
    auto& records = Records2007();
    auto it = std::find_if(records.begin(), records.end(), [&](const Logos07Record& r) { return r.id == choice.logo; });
    if (it == records.end()) return {};
    if (it->picture.empty()) it->picture = UpscaleIndexPicture(it->bytes.data(), 128, 128);
    std::copy_n(it->bytes.data() + kLogos07IndexBytes, kLogoPaletteBytes, palette);
    // Palette and picture are copied out so that painting runs after the lock is released. The
    // colours set below change only the copy, so the next choice starts from the file's own
    // palette.
    picture = it->picture;
  }
  SetPaletteColour(palette + 4 * 3, LogoColourOf(choice.colour1, false));
  SetPaletteColour(palette + 4 * 4, LogoColourOf(choice.colour2, true));
  SetPaletteColour(palette + 4 * 6, 0xFFFFFF);
  return ApplyLogoPalette(picture, palette);
}

std::vector<uint8_t> Make2009Picture(const CustomLogoChoice& choice) {
  const std::vector<Logos09Entry>& index = Logos09Index();
  auto it = std::find_if(index.begin(), index.end(), [&](const Logos09Entry& e) { return e.id == choice.logo; });
  if (it == index.end()) return {};
  std::vector<uint8_t> picture = DecodeXprPicture(ReadLogos09Bytes(AddonFilePath("logos09.bin"), *it));
  if (picture.empty()) return {};
  if (it->kind == kColourMaskKind) {
    MixColourMask(picture, LogoColourOf(choice.colour1, false), LogoColourOf(choice.colour2, true));
    return picture;
  }
  for (size_t k = 3; k < picture.size(); k += 4) picture[k] = MapLogoAlpha(picture[k]);
  const uint32_t colours[2] = {choice.colour1, choice.colour2};
  RecolourLogo(picture, colours);
  return picture;
}

}  // namespace

uint8_t MapLogoAlpha(uint8_t alpha) {
  if (alpha < 72) return 0;
  if (alpha > 200) return 255;
  // 18360 is 255 * 72 and 128 is 200 - 72, so 72 gives 0, 136 gives 127 (rounded down) and 200
  // gives 255.
  return static_cast<uint8_t>((255u * alpha - 18360u) / 128u);
}

void MixColourMask(std::vector<uint8_t>& picture, uint32_t colour1, uint32_t colour2) {
  bool opaque = true;
  for (size_t k = 3; k < picture.size(); k += 4) opaque = opaque && picture[k] == 255;
  const uint32_t c1[3] = {(colour1 >> 16) & 255, (colour1 >> 8) & 255, colour1 & 255};
  const uint32_t c2[3] = {(colour2 >> 16) & 255, (colour2 >> 8) & 255, colour2 & 255};
  for (size_t k = 0; k + 3 < picture.size(); k += 4) {
    uint8_t* p = &picture[k];
    const uint32_t white = opaque ? 0 : p[3];
    // The third channel adds to the sum but to no colour, so it darkens. In an opaque picture, a
    // pixel of 100, 50, 15 with red parts 200 and 255 gets red (20000 + 12750) / 165 = 198 and
    // alpha 165.
    const uint32_t s = p[0] + p[1] + p[2] + white;
    if (s == 0) {
      p[0] = p[1] = p[2] = p[3] = 0;
      continue;
    }
    // Saved first, because the loop overwrites p[0] and p[1] while it still needs both weights.
    const uint32_t w1 = p[0], w2 = p[1];
    for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>((w1 * c1[c] + w2 * c2[c] + 255 * white) / s);
    p[3] = static_cast<uint8_t>(std::min<uint32_t>(s, 255));
  }
}

std::vector<uint8_t> MakeLogoPicture(const CustomLogoChoice& choice) {
  const uint32_t n = choice.logo;
  if (n == 0) return {};
  if (n <= kLastTeamLogo) {
    std::vector<uint8_t> picture = DecodeXprPicture(ReadLogos12Entry(n - 1));
    if (!picture.empty()) {
      const uint32_t colours[2] = {choice.colour1, choice.colour2};
      RecolourLogo(picture, colours);
    }
    return picture;
  }
  if (n <= kLast2007Logo) return Make2007Picture(choice);
  return Make2009Picture(choice);
}

}  // namespace mods
