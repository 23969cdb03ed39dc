/*
 * Turns option texts read from the game into two lists for the page. The helmet texts walk a fixed
 * row of uniform styles and number runs of equal texts; the logo colours look each name up and
 * fall back on its position. Missing texts are accepted, and no state is kept between calls.
 */
#include "mods/school_page/option_texts.h"

#include "mods/addon_logos/logo_colours.h"

namespace mods {

namespace {

bool SameIgnoringCase(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i]; ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  // Both texts must end together, so a mere prefix is no match.
  return i == a.size() && !b[i];
}

}  // namespace

std::vector<std::string> HelmetStyleTexts(std::span<const std::optional<std::string>> uniform_texts) {
  std::vector<std::string> out{"None"};
  std::string previous;
  uint32_t k = 0;
  for (size_t i = 0; i < HelmetStyleUniforms.size(); ++i) {
    std::string t = i < uniform_texts.size() && uniform_texts[i] ? *uniform_texts[i] : "Helmet";
    if (t.size() > 3) {
      const size_t cut = t.find(" Set");
      if (cut != std::string::npos) t.resize(cut);
    }
    // The number restarts when the text changes: "Home", "Home", "Away" gives "Home 1", "Home 2",
    // "Away 1", and a later "Home" starts at 1 again.
    k = i > 0 && t == previous ? k + 1 : 1;
    previous = t;
    out.push_back(t + " " + std::to_string(k));
  }
  return out;
}

std::vector<uint32_t> LogoColoursOfNames(std::span<const std::optional<std::string>> names) {
  std::vector<uint32_t> out;
  for (size_t i = 0; i < names.size(); ++i) {
    // The fallback by position stands unless a name matches below.
    uint32_t colour = i <= 25 ? kColourTable[i].rgb : kOutOfRangeColour;
    if (names[i])
      for (const NamedColour& row : kColourTable)
        if (SameIgnoringCase(*names[i], row.name)) {
          colour = row.rgb;
          break;
        }
    out.push_back(colour);
  }
  return out;
}

}  // namespace mods
