/*
 * Answers the page's questions about host settings by switching on the setting number, with logo
 * settings 80 to 85 handled ahead of the rest in most functions. Option numbers must mean the same
 * in the count, text, value and setter functions, so a change to one usually needs the others
 * changed too. Logo and helmet choices are changed directly in the host state, while show name,
 * strength and stadium are only returned in the outcome.
 */
#include "mods/school_page/setting_answers.h"

#include <algorithm>
#include <array>

#include "mods/champ/strength_word.h"

namespace mods {

namespace {

constexpr const char* kLocked = "Rostercraft";
constexpr std::array<const char*, 4> kShowNames = {"None", "School", "Nickname", "Custom Initial"};
constexpr std::array<const char*, 3> kShoulders = {"None", "One Shoulder", "Both Shoulders"};
constexpr std::array<const char*, 5> kStrengths = {"Weak", "Avg", "Good", "Great", "CHAMP"};
constexpr std::array<const char*, 3> kOwnStadiums = {"High School 1", "High School 2", "High School 3"};

bool IsLogoSetting(uint32_t setting) { return setting >= 80 && setting <= 85; }

OptionText Host(const char* text) { return {OptionText::kHost, text, 0}; }

// Compares just the low 32 bits of each entry, where the logo number sits. A logo that isn't
// listed, or an empty catalogue, gives index 0.
uint32_t CatalogueIndex(std::span<const uint64_t> catalogue, uint32_t logo) {
  for (size_t i = 0; i < catalogue.size(); ++i)
    if (static_cast<uint32_t>(catalogue[i]) == logo) return static_cast<uint32_t>(i);
  return 0;
}

// The logo choice's value of a logo setting (80..85).
uint32_t LogoValue(uint32_t setting, const CustomLogoChoice& c, const PageFacts& f) {
  switch (setting) {
    case 80: return CatalogueIndex(f.catalogue, c.logo);
    // Option 0 is "Original" and the game's colours follow from 1, so the highest valid option is
    // colour_count itself: with 12 colours, a stored 20 reads as 12.
    case 81: return std::min(c.colour1, f.colour_count);
    case 82: return std::min(c.colour2, f.colour_count);
    case 83: return c.helmet;
    case 84: return c.shoulder;
    default: return c.midfield;
  }
}

uint32_t StrengthOf(uint32_t setting, StrengthPair pair) { return setting == 78 ? pair.offence : pair.defence; }

}  // namespace

bool PageTestPasses(uint32_t kind, uint32_t setting) {
  if (setting == 88 || setting == 78 || setting == 87) return kind == kCustomSchoolPage;
  return kind == kCustomSchoolPage || kind == kSecondSchoolPage;
}

std::optional<uint32_t> HostSettingValue(uint32_t setting, const SchoolPageState& s, const PageFacts& f) {
  // A locked page offers one option per logo setting, so the value must be 0; the stored choice
  // stays untouched.
  if (IsLogoSetting(setting)) return f.locked ? 0 : LogoValue(setting, s.logo, f);
  switch (setting) {
    case 86: return s.helmet_style;
    case 88: return f.show_name & 3;
    case 78:
    case 87: return StrengthOf(setting, DecodeStrength(f.strength));
    // With the extension inactive the game answers for its own stadiums.
    case 12: return f.stadium_active ? std::optional<uint32_t>(f.stadium_option) : std::nullopt;
    default: return std::nullopt;
  }
}

std::optional<uint32_t> HostSettingOpeningValue(uint32_t setting, const SchoolPageState& s, const PageFacts& f) {
  if (IsLogoSetting(setting)) {
    // The logo and its colours answer as the current value does; the flags
    // answer their saved value even on a locked page.
    if (setting <= 82 && f.locked) return 0;
    return LogoValue(setting, s.saved_logo, f);
  }
  switch (setting) {
    case 86: return s.saved_helmet_style;
    case 88: return s.saved_show_name;
    case 78:
    // The opening strengths come from the school's stored values, not from the record word that
    // the current value decodes.
    case 87: return StrengthOf(setting, {f.opening_offence, f.opening_defence});
    // Depends on the page kind alone, not on stadium_active as the current value does.
    case 12: return f.kind == kCustomSchoolPage ? std::optional<uint32_t>(s.saved_stadium_option) : std::nullopt;
    default: return std::nullopt;
  }
}

// Locked logo and helmet settings shrink to one option, matching the value 0 and the single text
// they then give.
std::optional<uint32_t> HostOptionCount(uint32_t setting, const PageFacts& f) {
  switch (setting) {
    case 86: return f.locked ? 1 : kHelmetStyleCount;
    case 88: return 4;
    // An empty catalogue still counts as one option, so the list is never empty.
    case 80: return f.locked ? 1 : static_cast<uint32_t>(std::max<size_t>(f.catalogue.size(), 1));
    case 81:
    // The extra option is "Original", ahead of the game's colours.
    case 82: return f.locked ? 1 : f.colour_count + 1;
    case 83:
    case 85: return f.locked ? 1 : 2;
    case 84: return f.locked ? 1 : 3;
    case 78:
    case 87: return f.difficulty_count;
    // Three own stadiums come first: with 2 addons there are 5 options, 0 to 4.
    case 12: return f.stadium_active ? std::optional<uint32_t>(3 + f.addon_stadiums) : std::nullopt;
    default: return std::nullopt;
  }
}

std::optional<OptionText> HostOptionText(uint32_t setting, uint32_t v, const PageFacts& f) {
  if (IsLogoSetting(setting) && f.locked) return Host(kLocked);
  switch (setting) {
    case 86: return OptionText{OptionText::kHelmetText, nullptr, f.locked || v >= kHelmetStyleCount ? 0 : v};
    case 88: return Host(kShowNames[v & 3]);
    case 80: {
      // Keeping n at 1 or more stops n - 1 from wrapping when the catalogue is empty.
      const uint32_t n = static_cast<uint32_t>(std::max<size_t>(f.catalogue.size(), 1));
      return OptionText{OptionText::kLogoName, nullptr, std::min(v, n - 1)};
    }
    case 81:
    case 82:
      if (v == 0) return Host("Original");
      // Undoes the shift made by "Original": option 1 is the game's colour 0.
      return OptionText{OptionText::kGameColour, nullptr, v - 1};
    case 83:
    case 85: return Host(v == 0 ? "No" : "Yes");
    case 84: return Host(kShoulders[std::min(v, 2u)]);
    case 78:
    case 87: return Host(kStrengths[std::min(v, 4u)]);
    case 12:
      if (!f.stadium_active) return std::nullopt;
      if (v <= 2) return Host(kOwnStadiums[v]);
      // Option 3 is addon 0. With 2 addons, option 4 gives index 1, and a too-large 9 is also held
      // at 1.
      return OptionText{OptionText::kStadiumName, nullptr, std::min(f.addon_stadiums - 1, v - 3)};
    default: return std::nullopt;
  }
}

std::optional<SetOutcome> SetHostSetting(uint32_t setting, uint32_t v, SchoolPageState& s, const PageFacts& f) {
  SetOutcome out;
  if (IsLogoSetting(setting)) {
    // Returns an empty outcome rather than nullopt: the request counts as handled, and neither the
    // host state nor the game's body acts on it.
    if (f.locked) return out;
    CustomLogoChoice& c = s.logo;
    switch (setting) {
      case 80: {
        const size_t n = std::max<size_t>(f.catalogue.size(), 1);
        const size_t i = std::min<size_t>(v, n - 1);
        // The state keeps the logo number, not the catalogue index; CatalogueIndex turns it back
        // into an index for display.
        c.logo = i < f.catalogue.size() ? static_cast<uint32_t>(f.catalogue[i]) : 0;
        break;
      }
      // Stored as given; LogoValue caps it to the colour count when it is read.
      case 81: c.colour1 = v; break;
      case 82: c.colour2 = v; break;
      case 83: c.helmet = v & 1; break;
      case 84: c.shoulder = std::min(v, 2u); break;
      default: c.midfield = v & 1; break;
    }
    out.refresh_preview = true;
    return out;
  }
  switch (setting) {
    case 86:
      if (f.locked) return out;
      s.helmet_style = std::min(v, kHelmetStyleCount - 1);
      out.refresh_preview = true;
      return out;
    case 88:
      out.show_name = v & 3;
      out.apply_show_name = true;
      return out;
    case 78:
    case 87: {
      // Both strengths share one word, so the pair is decoded, one half replaced and the whole
      // encoded again to keep the other half.
      StrengthPair pair = DecodeStrength(f.strength);
      (setting == 78 ? pair.offence : pair.defence) = std::min(v, 4u);
      out.strength = EncodeStrength(pair.offence, pair.defence);
      return out;
    }
    case 12:
      if (!f.stadium_active) return std::nullopt;
      out.stadium_option = v;
      return out;
    default: return std::nullopt;
  }
}

// The fifth strength text, index 4, is "CHAMP"; a count of 4 leaves it off the list.
uint32_t DifficultyOptionCount(uint32_t champ_school, uint32_t edited_school) {
  return champ_school == 0 || champ_school == edited_school ? 5 : 4;
}

// The fields are packed from the low bit up: 9 bits of logo, 6 for each colour, then 1, 2 and 1.
// For example, 0xC1840B gives logo 11, colour1 2, colour2 3, helmet 0, midfield 0, and shoulder
// bits of 3 that are capped to 2, the last shoulder option.
CustomLogoChoice DecodeLogoChoice(uint32_t word) {
  CustomLogoChoice c;
  c.logo = word & 0x1FF;
  c.colour1 = (word >> 9) & 0x3F;
  c.colour2 = (word >> 15) & 0x3F;
  c.helmet = (word >> 21) & 1;
  c.shoulder = std::min((word >> 22) & 3, 2u);
  c.midfield = (word >> 24) & 1;
  return c;
}

}  // namespace mods
