// The answers of the host settings to the page's questions about a setting:
// its value, its value when the page was opened, its option count, the text
// of an option, and setting it. Pure: the hooks gather what the answers need
// from guest memory (PageFacts) and carry out what a setter asks for
// (SetOutcome).
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "mods/addon_logos/logo_picture.h"
#include "mods/school_page/settings_item_list.h"

namespace mods {

constexpr uint32_t kHelmetStyleCount = 15;  // "None" and 14 styles
constexpr uint32_t kInitialLength = 4;

// The host's values on the school pages (they live for the process).
struct SchoolPageState {
  uint32_t helmet_style = 0, saved_helmet_style = 0;
  CustomLogoChoice logo, saved_logo;
  uint32_t saved_show_name = 0;
  uint32_t saved_stadium_option = 0;
  char initial[kInitialLength + 1] = {}, saved_initial[kInitialLength + 1] = {};
  uint32_t current_setting = 0;
  uint32_t difficulty_count = 4;
};

// What the answers read of the page, its record and the other rooms.
struct PageFacts {
  uint32_t kind = 0;
  bool locked = false;                   // page +820
  bool has_record = false;
  uint32_t show_name = 0;                // record +192
  uint32_t strength = 0;                 // record +80
  uint32_t opening_offence = 0, opening_defence = 0;  // the school's stored strengths
  std::span<const uint64_t> catalogue;   // LogoCatalogue entries, logo number low
  uint32_t colour_count = 1;             // RefreshLogoColourList's answer
  bool stadium_active = false;           // StadiumExtensionActive(page, 12)
  uint32_t stadium_option = 0;           // StadiumOptionOf(record)
  uint32_t addon_stadiums = 0;           // m
  uint32_t difficulty_count = 4;         // the number of strength options offered
};

// The text of an option: a host text, or a text the hook fetches.
struct OptionText {
  enum Kind { kHost, kGameColour, kLogoName, kStadiumName, kHelmetText } kind = kHost;
  const char* text = nullptr;  // kHost
  uint32_t index = 0;          // option of setting 67, catalogue entry, addon stadium or helmet option
};

// What a setter asks the hook to do.
struct SetOutcome {
  std::optional<uint32_t> show_name;       // write to record +192
  std::optional<uint32_t> strength;        // write to record +80
  std::optional<uint32_t> stadium_option;  // SetStadiumOption(record, it)
  bool apply_show_name = false;
  bool refresh_preview = false;
};

// Whether the hooks answer for this setting on a page of this kind: kinds 8
// and 5, and for 88, 78 and 87 kind 8 only.
bool PageTestPasses(uint32_t kind, uint32_t setting);

// nullopt: not a host question, the game's body answers.
std::optional<uint32_t> HostSettingValue(uint32_t setting, const SchoolPageState& s, const PageFacts& f);
std::optional<uint32_t> HostSettingOpeningValue(uint32_t setting, const SchoolPageState& s, const PageFacts& f);
std::optional<uint32_t> HostOptionCount(uint32_t setting, const PageFacts& f);
std::optional<OptionText> HostOptionText(uint32_t setting, uint32_t v, const PageFacts& f);
std::optional<SetOutcome> SetHostSetting(uint32_t setting, uint32_t v, SchoolPageState& s, const PageFacts& f);

// The difficulty option count: 5 when no school is the CHAMP school or the
// edited school is, else 4.
uint32_t DifficultyOptionCount(uint32_t champ_school, uint32_t edited_school);  // champ 0: none

// The logo choice packed into a school's 'AADP' word.
CustomLogoChoice DecodeLogoChoice(uint32_t word);

}  // namespace mods
