// The host settings' answers to the page's questions, locked and not, and the
// tables they are built from.
#include "mods/school_page/setting_answers.h"

#include <gtest/gtest.h>

#include <string>

#include "mods/addon_logos/logo_colours.h"
#include "mods/champ/strength_word.h"
#include "mods/school_page/option_texts.h"
#include "mods/school_page/stadium_options.h"

namespace {

using mods::OptionText;

// Catalogue: "None" (0), logos 7 and 250 (the name addresses don't matter here).
const uint64_t kCatalogue[] = {0, 7, 250};

// The test table's expected numbers come from these facts and from State(), so changing a field
// here means recalculating the rows of the settings that read it.
mods::PageFacts Facts(bool locked) {
  mods::PageFacts f;
  f.kind = mods::kCustomSchoolPage;
  f.locked = locked;
  f.has_record = true;
  f.show_name = 0x102;  // Nickname, other bits set
  // The 1 in the top byte lies outside the two strengths. It is there so that the setter test can
  // show that the word it gets back no longer has it.
  f.strength = 0x01000000u | mods::EncodeStrength(2, 3);
  f.opening_offence = 1;
  f.opening_defence = 4;
  // Settings count in positions in this list, not in logo ids: logo 250 is answered as option 2
  // and logo 7 as option 1.
  f.catalogue = kCatalogue;
  // Twelve colours make thirteen options, because option 0 is "Original". The stored colour1 of 20
  // is therefore answered as 12, the last one.
  f.colour_count = 12;
  // With the extension off, setting 12 has no host answer for value, count or text. Its opening
  // value still comes from the saved state, which is why the locked row expects 1 there.
  f.stadium_active = !locked;
  f.stadium_option = 4;
  f.addon_stadiums = 2;
  f.difficulty_count = 5;
  return f;
}

// Current and saved values differ in every field the tests compare, so an answer taken from the
// wrong one of the two shows up as a wrong number.
mods::SchoolPageState State() {
  mods::SchoolPageState s;
  s.helmet_style = 6;
  s.saved_helmet_style = 2;
  s.logo = {250, 20, 3, 1, 2, 1};
  s.saved_logo = {7, 5, 30, 0, 1, 0};
  s.saved_show_name = 3;
  s.saved_stadium_option = 1;
  return s;
}

// Reduces an optional text to one comparable string: "game" when the host gives no answer, the
// text itself for host texts, and kind plus index for texts that the hook has to fetch elsewhere.
std::string Describe(const std::optional<OptionText>& t) {
  if (!t) return "game";
  switch (t->kind) {
    case OptionText::kHost: return t->text;
    case OptionText::kGameColour: return "colour " + std::to_string(t->index);
    case OptionText::kLogoName: return "logo " + std::to_string(t->index);
    case OptionText::kStadiumName: return "stadium " + std::to_string(t->index);
    case OptionText::kHelmetText: return "helmet " + std::to_string(t->index);
  }
  return "?";
}

constexpr int64_t kGame = -1;  // the game's body answers
// Widening to 64 bits keeps kGame apart from every possible answer, since no uint32_t value
// becomes -1 as an int64_t.
int64_t Answer(std::optional<uint32_t> a) { return a ? int64_t{*a} : kGame; }

struct Case {
  uint32_t setting;
  bool locked;
  int64_t value, opening, count;
  uint32_t v;  // option asked for
  const char* text;
};

TEST(SettingAnswers, AnswerEachSettingLockedAndNot) {
  // An option beyond the end is not treated alike everywhere. Helmet style 15 falls back to entry
  // 0, while logo option 9 gives the last of three entries. Colour indices are one below the
  // option, so option 4 expects "colour 3".
  const Case cases[] = {
      {86, false, 6, 2, 15, 3, "helmet 3"},
      {86, false, 6, 2, 15, 15, "helmet 0"},
      {86, true, 6, 2, 1, 3, "helmet 0"},  // "None"
      {88, false, 2, 3, 4, 7, "Custom Initial"},
      {88, false, 2, 3, 4, 1, "School"},
      {80, false, 2, 1, 3, 9, "logo 2"},
      {80, true, 0, 0, 1, 1, "Rostercraft"},
      {81, false, 12, 5, 13, 0, "Original"},
      {81, false, 12, 5, 13, 4, "colour 3"},
      {82, false, 3, 12, 13, 12, "colour 11"},
      {81, true, 0, 0, 1, 4, "Rostercraft"},
      {83, false, 1, 0, 2, 0, "No"},
      {83, false, 1, 0, 2, 5, "Yes"},
      {83, true, 0, 0, 1, 1, "Rostercraft"},
      {84, false, 2, 1, 3, 1, "One Shoulder"},
      {84, false, 2, 1, 3, 9, "Both Shoulders"},
      {84, true, 0, 1, 1, 0, "Rostercraft"},
      {85, false, 1, 0, 2, 1, "Yes"},
      {85, true, 0, 0, 1, 0, "Rostercraft"},
      {78, false, 2, 1, 5, 1, "Avg"},
      {87, false, 3, 4, 5, 9, "CHAMP"},
      {87, true, 3, 4, 5, 0, "Weak"},
      {12, false, 4, 1, 5, 2, "High School 3"},
      {12, false, 4, 1, 5, 3, "stadium 0"},
      {12, false, 4, 1, 5, 9, "stadium 1"},
      {12, true, kGame, 1, kGame, 3, "game"},  // locked: no extension
      {25, false, kGame, kGame, kGame, 0, "game"},
  };
  const mods::SchoolPageState s = State();
  for (const Case& c : cases) {
    const mods::PageFacts f = Facts(c.locked);
    // All rows share the same four checks, so this label is what tells a reader which row failed.
    const std::string at = std::to_string(c.setting) + (c.locked ? " locked" : "") + " v=" + std::to_string(c.v);
    EXPECT_EQ(Answer(mods::HostSettingValue(c.setting, s, f)), c.value) << at;
    EXPECT_EQ(Answer(mods::HostSettingOpeningValue(c.setting, s, f)), c.opening) << at;
    EXPECT_EQ(Answer(mods::HostOptionCount(c.setting, f)), c.count) << at;
    EXPECT_EQ(Describe(mods::HostOptionText(c.setting, c.v, f)), c.text) << at;
  }
}

TEST(SettingAnswers, LockedLogoSettersChangeNothing) {
  // A new state for each setting keeps an unwanted write by one setter from being blamed on the
  // next.
  for (uint32_t setting : {80u, 81u, 82u, 83u, 84u, 85u, 86u}) {
    mods::SchoolPageState s = State();
    const auto out = mods::SetHostSetting(setting, 1, s, Facts(true));
    // A locked setter still returns a result, which means the host has handled the call and the
    // game's body must not run. The check also has to stop the test here, because the next line
    // dereferences the result.
    ASSERT_TRUE(out.has_value()) << setting;
    EXPECT_FALSE(out->refresh_preview) << setting;
    EXPECT_EQ(s.logo.logo, 250u);
    EXPECT_EQ(s.logo.colour1, 20u);
    EXPECT_EQ(s.logo.helmet, 1u);
    EXPECT_EQ(s.logo.shoulder, 2u);
    EXPECT_EQ(s.helmet_style, 6u);
  }
}

TEST(SettingAnswers, SettersStoreClampedValuesAndAskForTheRedraw) {
  // The page state is carried through the whole test, while the facts stay fixed. Logo settings
  // are written into s; show name, strength and stadium option are only returned, for the caller
  // to store.
  mods::SchoolPageState s = State();
  const mods::PageFacts f = Facts(false);
  EXPECT_TRUE(mods::SetHostSetting(80, 1, s, f)->refresh_preview);
  EXPECT_EQ(s.logo.logo, 7u);
  mods::SetHostSetting(80, 99, s, f);
  EXPECT_EQ(s.logo.logo, 250u) << "beyond the catalogue: its last entry";
  // The colour is stored as given, although only 12 colours exist. The limit is applied when the
  // value is read, so a stored 40 survives a change in the colour count.
  mods::SetHostSetting(81, 40, s, f);
  EXPECT_EQ(s.logo.colour1, 40u);
  // The yes/no setter does not clamp to its last option: 2 stores 0, where a clamp would have
  // stored 1.
  mods::SetHostSetting(83, 2, s, f);
  EXPECT_EQ(s.logo.helmet, 0u);
  mods::SetHostSetting(84, 7, s, f);
  EXPECT_EQ(s.logo.shoulder, 2u);
  mods::SetHostSetting(85, 3, s, f);
  EXPECT_EQ(s.logo.midfield, 1u);
  // Fifteen helmet options run from 0 to 14, so 40 ends at 14.
  mods::SetHostSetting(86, 40, s, f);
  EXPECT_EQ(s.helmet_style, 14u);

  // The bits above the option are not kept: the word was 0x102 and the result is exactly 3.
  const auto show = mods::SetHostSetting(88, 7, s, f);
  EXPECT_EQ(show->show_name, 3u);
  EXPECT_TRUE(show->apply_show_name);
  // The strength keeps the other value; the helmet byte on top is dropped.
  EXPECT_EQ(mods::SetHostSetting(78, 9, s, f)->strength, mods::EncodeStrength(4, 3));
  // The facts still hold strengths 2 and 3, since the call above only returned its new word. The
  // first strength is therefore 2 here, not 4.
  EXPECT_EQ(mods::SetHostSetting(87, 0, s, f)->strength, mods::EncodeStrength(2, 0));
  EXPECT_EQ(mods::SetHostSetting(12, 3, s, f)->stadium_option, 3u);
  EXPECT_FALSE(mods::SetHostSetting(12, 3, s, Facts(true)).has_value()) << "no extension: the game sets it";
  EXPECT_FALSE(mods::SetHostSetting(25, 3, s, f).has_value());
}

TEST(SettingAnswers, PageTestAndDifficultyCount) {
  EXPECT_TRUE(mods::PageTestPasses(8, 88));
  EXPECT_FALSE(mods::PageTestPasses(5, 88));
  EXPECT_FALSE(mods::PageTestPasses(5, 78));
  // Kind 5 passes for the logo settings but not for show name or strengths, and kind 6 does not
  // pass even for a logo setting.
  EXPECT_TRUE(mods::PageTestPasses(5, 80));
  EXPECT_FALSE(mods::PageTestPasses(6, 80));
  EXPECT_EQ(mods::DifficultyOptionCount(3, 5), 4u) << "another school is the CHAMP school";
  EXPECT_EQ(mods::DifficultyOptionCount(3, 3), 5u);
  // A first argument of 0 gives the full count even though the two arguments differ.
  EXPECT_EQ(mods::DifficultyOptionCount(0, 3), 5u);
}

TEST(SettingAnswers, DecodesTheLogoChoiceWord) {
  // The shifts leave 9 bits for the logo, 6 for each colour, 1 for the helmet, 2 for the shoulder
  // and 1 for midfield. The two shoulder bits can hold 3, one more than the last option.
  const uint32_t word = 250u | (17u << 9) | (33u << 15) | (1u << 21) | (3u << 22) | (1u << 24);
  const mods::CustomLogoChoice c = mods::DecodeLogoChoice(word);
  EXPECT_EQ(c.logo, 250u);
  EXPECT_EQ(c.colour1, 17u);
  EXPECT_EQ(c.colour2, 33u);
  EXPECT_EQ(c.helmet, 1u);
  EXPECT_EQ(c.shoulder, 2u) << "3 reads as 2";
  EXPECT_EQ(c.midfield, 1u);
  EXPECT_EQ(mods::DecodeLogoChoice(0).logo, 0u);
}

TEST(StadiumOptions, AddonStadiumsAreReachedFromTheRecordsIdWords) {
  // The game reads a stadium id at record + 380 + 4 * index, so an index can be chosen that lands
  // on the add-on ids. For option 3 that is (0x1FF000 - 380) / 4 = 523169.
  const uint32_t record = 0x40001000, ids = 0x40200000;
  struct Case {
    uint32_t option, choice;
  } cases[] = {{0, 0}, {2, 2}, {3, (ids - record - 380) / 4}, {4, (ids + 4 - record - 380) / 4}, {5, 2}, {7, 1}};
  for (const Case& c : cases) {
    // Options past the five that exist come back among the first three: 5 gives 2 and 7 gives 1,
    // the remainders after division by three.
    const uint32_t k = mods::StadiumChoiceFor(record, c.option, ids, 2);
    EXPECT_EQ(k, c.choice) << c.option;
    // Only options 3 and 4 make the round trip. Options 5 and 7 were folded to other choices and
    // could not be recovered.
    if (c.option >= 3 && c.option < 5) {
      EXPECT_EQ(record + 380 + 4 * k, ids + 4 * (c.option - 3)) << "the game's indexing reaches the addon id";
      EXPECT_EQ(mods::StadiumOptionOf(record, k, ids, 2), c.option);
    }
  }
  // Ids below the record: the index wraps and still reaches them.
  const uint32_t low_ids = 0x30000000;
  // The byte distance is negative here and wraps to 0xEFFFEE88 in 32 bits. Adding it back to
  // record + 380 wraps again and ends at 0x30000004.
  const uint32_t k = mods::StadiumChoiceFor(record, 4, low_ids, 2);
  EXPECT_EQ(record + 380 + 4 * k, low_ids + 4);
  EXPECT_EQ(mods::StadiumOptionOf(record, k, low_ids, 2), 4u);
  // A plain 3 is also read as option 3, although StadiumChoiceFor would store 523169 for that
  // option.
  EXPECT_EQ(mods::StadiumOptionOf(record, 3, ids, 2), 3u);
  EXPECT_EQ(mods::StadiumOptionOf(record, 9, ids, 2), 0u) << "an index reaching no addon id";
}

TEST(OptionTexts, HelmetStylesAreCutAndNumbered) {
  std::vector<std::optional<std::string>> texts(14);
  texts[0] = "Helmet Set A";
  texts[1] = "Helmet Set B";
  texts[2] = "Classic";
  texts[3] = "Set";  // too short to cut
  // texts[4..] absent: "Helmet"
  const std::vector<std::string> out = mods::HelmetStyleTexts(texts);
  // The result has one entry more than the input because "None" is put in front, so the style at
  // texts[i] ends up at out[i + 1].
  ASSERT_EQ(out.size(), 15u);
  EXPECT_EQ(out[0], "None");
  EXPECT_EQ(out[1], "Helmet 1");
  EXPECT_EQ(out[2], "Helmet 2");
  EXPECT_EQ(out[3], "Classic 1");
  EXPECT_EQ(out[4], "Set 1");
  // Numbering starts again when the name changes, so this is a second "Helmet 1". The ten absent
  // texts, 4 to 13, then count up to "Helmet 10" at the end.
  EXPECT_EQ(out[5], "Helmet 1");
  EXPECT_EQ(out[14], "Helmet 10");
}

TEST(OptionTexts, LogoColoursByNameIgnoringCase) {
  std::vector<std::optional<std::string>> names(31, std::string("Plaid"));
  names[0] = "navy";
  names[1] = "BLUE";
  names[2] = std::nullopt;
  const std::vector<uint32_t> colours = mods::LogoColoursOfNames(names);
  ASSERT_EQ(colours.size(), 31u);
  EXPECT_EQ(colours[0], 0x13284Cu);
  EXPECT_EQ(colours[1], 0x0B47A8u);
  // A missing name is treated like an unknown one and takes the table row with the option's own
  // number.
  EXPECT_EQ(colours[2], mods::kColourTable[2].rgb);
  EXPECT_EQ(colours[5], 0x0B47A8u) << "unknown at option 5: row 5, Blue";
  // Option 25 is the last that can fall back to its own row; from 26 on an unknown name becomes
  // grey.
  EXPECT_EQ(colours[25], mods::kColourTable[25].rgb);
  EXPECT_EQ(colours[26], 0x808080u);
  EXPECT_EQ(colours[30], 0x808080u);
}

}  // namespace
