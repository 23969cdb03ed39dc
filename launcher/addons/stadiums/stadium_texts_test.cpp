// Stadium settings texts from game A's templates, and the hand-made
// matchers they use.
#include "launcher/addons/stadiums/stadium_texts.h"

#include <gtest/gtest.h>


#include "launcher/addons/archive/test_support/failure_text.h"
#include "launcher/addons/stadiums/text_patterns.h"
#include "tests/support/addition_writer.h"
#include "tests/support/bgfa_writer.h"

namespace {

using addons::Archive;
using addons::BytesSource;
using testkit::FailureText;

// Padding that makes every text long enough to compress.
const std::string kPad = "\n<!-- " + std::string(200, '=') + " -->\n";

// The name's closing quote, one blank and then value=" are just what the shadow pattern asks for,
// so each call gives one match, or none when `values` is empty.
std::string Shadow(const std::string& values) {
  return "<Param name=\"StadiumShadowBoundingBox__X__Y__Z\" value=\"" + values + "\"/>\n";
}

// Builds an archive in memory from name and text pairs, every entry under the one tag, padded and
// marked for zlib. The default tag plays the VOSK 13 side; Installed passes "SETT" for game A's
// side.
Archive Library(const std::vector<std::pair<std::string, std::string>>& texts,
                const std::string& tag = "XML ") {
  testkit::BgfaPlan plan;
  plan.tags = {tag};
  for (const auto& [name, text] : texts) {
    testkit::BgfaEntry e;
    e.name = name;
    e.payload = text + kPad;
    e.zlib = true;
    plan.entries.push_back(e);
  }
  return Archive(BytesSource(testkit::BgfaArchive(plan)));
}

// Game A's templates: every weather of HSSTAD, and the dome of ALAMOX.
Archive Installed() {
  // smallStadium and the shadow "1 1 1" are the template's own values. When a converted text shows
  // them, the source gave nothing to put there.
  std::vector<std::pair<std::string, std::string>> texts;
  for (const char* w : addons::kWeathers) {
    texts.push_back({std::string("HSSTAD_") + w,
                     std::string("<Stadium code=\"HSSTAD\" weather=\"") + w +
                         "\">\n<Parent name = \"smallStadium\"/>\n" + Shadow("1 1 1")});
  }
  // The file name holds the code in small letters, so the dome test can tell whether a replacement
  // looks at case.
  texts.push_back({"ALAMOX_dome", "<Dome code=\"ALAMOX\" file=\"alamox_dome.rx2\"/>\n"});
  return Library(texts, "SETT");
}

// Unpacks an entry's payload. The length of the unpacked text must equal stored_size and
// extra_size added together, so each use of this helper also checks the sizes the entry states.
std::string Text(const addons::NewEntry& entry) {
  std::vector<uint8_t> out;
  EXPECT_TRUE(testkit::InflateZlib(std::vector<uint8_t>(entry.payload.begin(), entry.payload.end()), out));
  EXPECT_EQ(out.size(), entry.stored_size + entry.extra_size);
  return std::string(out.begin(), out.end());
}

TEST(StadiumTexts, WeathersFromTheTemplates) {
  // Only the clear text has shadow boxes, yet all six results are expected to carry "4 2 5": the
  // extent comes from the clear text whatever the weather. overcastSnow has no text here on
  // purpose.
  const Archive vosk13 = Library({
      {"MASSAC_clear", "<Parent name=\"largeStadium\"/>\n" + Shadow("1 2 3") + Shadow("4 0 5 9")},
      {"MASSAC_partlyCloudy", "<Parent name\t=\n \"tinyStadium\"/>"},
      {"MASSAC_overcast", "no parent line here"},
      {"MASSAC_overcastRain", "Parent name=\"mid_sizeStadiumStadium\""},
      {"MASSAC_overcastFog", "Parent name=\"Stadium\" Parent name=\"hugeStadium\""},
  });
  // The code is passed twice, as the one to look up and the one to write; the next test passes two
  // different ones.
  const std::vector<addons::NewEntry> made =
      addons::ConvertStadiumTexts(vosk13, Installed(), "MASSAC", "MASSAC");
  ASSERT_EQ(made.size(), 6u);
  // In the order of kWeathers. Index 4, the snow, falls back on the overcast text, which has no
  // parent line, so the template's small stays. Index 3 gives mid_size, since the shortest run
  // before "Stadium" counts. Index 5 gives huge, since "Stadium" alone has no character before it
  // and the search goes on.
  const char* sizes[6] = {"large", "small", "small", "mid_size", "small", "huge"};
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(made[i].tag, "SETT");
    EXPECT_EQ(made[i].flags, 0x11);
    EXPECT_EQ(made[i].key, addons::KeyOf(std::string("MASSAC_") + addons::kWeathers[i]));
    const std::string text = Text(made[i]);
    // The whole text is compared, so the template's blanks around the equals sign and its padding
    // must come through unchanged, whatever the layout of the source text.
    EXPECT_EQ(text, std::string("<Stadium code=\"MASSAC\" weather=\"") + addons::kWeathers[i] +
                        "\">\n<Parent name = \"" + sizes[i] + "Stadium\"/>\n" + Shadow("4 2 5") + kPad)
        << addons::kWeathers[i];
  }
}

TEST(StadiumTexts, NewCodesDomesAndMissingTexts) {
  // FAUXXX becomes FAUNEW inside and in the names; its snow comes from the
  // overcast text.
  const Archive fau = Library({{"FAUXXX_clear", "x"}, {"FAUXXX_overcast", "Parent name=\"bigStadium\""}});
  // The clear and overcast texts are the two a stadium can't do without; the cases below show the
  // failure for each. "x" has neither a size nor a shadow.
  const std::vector<addons::NewEntry> made = addons::ConvertStadiumTexts(fau, Installed(), "FAUXXX", "FAUNEW");
  ASSERT_EQ(made.size(), 6u);
  EXPECT_EQ(made[4].key, addons::KeyOf("FAUNEW_overcastSnow"));
  const std::string snow = Text(made[4]);
  // The snow entry is built on the snow template, so it keeps its own weather name although its
  // size is read from the overcast text.
  EXPECT_NE(snow.find("code=\"FAUNEW\" weather=\"overcastSnow\""), std::string::npos);
  EXPECT_NE(snow.find("\"bigStadium\""), std::string::npos);
  EXPECT_NE(snow.find(Shadow("1 1 1")), std::string::npos);  // no shadow: the template's
  EXPECT_EQ(snow.find("HSSTAD"), std::string::npos);

  // A dome gets its dome entry only, even with weather texts.
  const Archive dome = Library({{"UTSAXX_dome", "d"}, {"UTSAXX_clear", "c"}});
  // The clear text is present but the overcast one is not. A stadium without a dome would fail
  // here, so the dome must be noticed before the weathers are looked for.
  const std::vector<addons::NewEntry> one = addons::ConvertStadiumTexts(dome, Installed(), "UTSAXX", "UTSAXX");
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].key, addons::KeyOf("UTSAXX_dome"));
  // The template's alamox_dome.rx2 has become UTSAXX_dome.rx2: the code is found in either case
  // and written as the caller gave it. The source's own text, "d", does not appear.
  EXPECT_EQ(Text(one[0]), "<Dome code=\"UTSAXX\" file=\"UTSAXX_dome.rx2\"/>\n" + kPad);

  const Archive no_templates = Library({{"X", "y"}});
  const Archive installed = Installed();
  // The source archive is held by value because most rows build theirs in place; the installed one
  // is a pointer to one of the two locals above, which outlive the table.
  const struct {
    Archive vosk13;
    const Archive* installed;
    const char* code;
    std::string message;
  } cases[] = {
      {dome, &no_templates, "UTSAXX", "a file is missing: ALAMOX_dome"},
      {Library({{"TEXAST_clear", "c"}}), &installed, "TEXAST", "a file is missing: TEXAST_overcast"},
      {Library({{"TEXAST_overcast", "c"}}), &installed, "TEXAST", "a file is missing: TEXAST_clear"},
      {Library({{"TEXAST_overcast", "c"}, {"TEXAST_clear", "c"}}), &no_templates, "TEXAST",
       "a file is missing: HSSTAD_clear"},
  };
  // The last row has both source texts but no templates, so the failure names the first template,
  // HSSTAD_clear.
  for (const auto& c : cases) {
    EXPECT_EQ(FailureText([&] { addons::ConvertStadiumTexts(c.vosk13, *c.installed, c.code, c.code); }),
              c.message);
  }
}

TEST(StadiumTexts, ShadowExtents) {
  // Position by position the largest number wins: 4 of 1 and 4, 2 of 2 and 0, 5 of 3 and 5. The
  // shorter box has three numbers, so the 9 in fourth place is left out.
  EXPECT_EQ(addons::ShadowExtent(Shadow("1 2 3") + Shadow("4 0 5 9")), "4 2 5");
  // Reading stops at the first thing that is no number, so the 7 after x does not count.
  EXPECT_EQ(addons::ShadowExtent(Shadow("12.5 x 7")), "12.5");
  // Numbers are written with six significant digits: 0.1234567 is rounded to 0.123457, and 1e7
  // takes the exponent form.
  EXPECT_EQ(addons::ShadowExtent(Shadow("0.1234567 1e7 -3")), "0.123457 1e+07 -3");
  // No box at all gives nothing, which differs from the empty text two lines down, where a box was
  // found but held no leading number.
  EXPECT_EQ(addons::ShadowExtent("no shadow"), std::nullopt);
  EXPECT_EQ(addons::ShadowExtent(Shadow("x 1")), "");  // K = 0 empties the values
  EXPECT_EQ(addons::ShadowExtent(Shadow("5") + Shadow("")), "5");  // an empty value is no match
}

TEST(TextPatterns, MeaningsOfThePatterns) {
  EXPECT_EQ(addons::SizeClass("Parent name=\"smallStadium\""), "small");
  // All the blank characters except the space itself are tried in one run. Both "a" and "aStadium"
  // stand before a "Stadium"; the shorter is taken.
  EXPECT_EQ(addons::SizeClass("Parent name \r\n\v\f\t= \"aStadiumStadium\""), "a");
  // The hyphen ends the word run of the first candidate before any "Stadium", so the second one
  // answers.
  EXPECT_EQ(addons::SizeClass("Parent name=\"x-Stadium\" Parent name=\"y1Stadium\""), "y1");
  EXPECT_EQ(addons::SizeClass("Parent name=smallStadium"), std::nullopt);
  EXPECT_EQ(addons::SizeClass("Parent name=\"Stadium\""), std::nullopt);
  EXPECT_EQ(addons::SizeClass("parent name=\"smallStadium\""), std::nullopt);

  const std::string two = Shadow("1 2") + "mid " + Shadow("3 4");
  EXPECT_EQ(addons::ShadowValues(two), (std::vector<std::string>{"1 2", "3 4"}));
  // At least one blank is needed between the name's quote and value=.
  EXPECT_EQ(addons::ShadowValues("StadiumShadowBoundingBox__X__Y__Z\"value=\"1\""), std::vector<std::string>{});
  // A value that is never closed is not read, though ReplaceShadowValues below does replace one.
  EXPECT_EQ(addons::ShadowValues("StadiumShadowBoundingBox__X__Y__Z\"\n value=\"1 2"), std::vector<std::string>{});

  // These would be expanded by a format function or a regex replacement; here they must arrive
  // letter for letter.
  EXPECT_EQ(addons::ReplaceShadowValues(two, "%s $1 \\1"), Shadow("%s $1 \\1") + "mid " + Shadow("%s $1 \\1"));
  // Without a closing quote the value runs to the end; an empty value stays.
  EXPECT_EQ(addons::ReplaceShadowValues("StadiumShadowBoundingBox__X__Y__Z\" value=\"1 2 3", "9"),
            "StadiumShadowBoundingBox__X__Y__Z\" value=\"9");
  EXPECT_EQ(addons::ReplaceShadowValues(Shadow(""), "9"), Shadow(""));
}

// Long texts that keep almost matching go through in linear time: each of
// these takes well under a second for 10 MiB (a backtracking matcher takes
// quadratic time on them).
TEST(TextPatterns, TenMibGoThroughInLinearTime) {
  const size_t size = 10 << 20;
  // In turn: one endless word run, parent lines that stop one letter short of "Stadium", shadow
  // boxes whose values are never closed properly, and nothing but blanks.
  const std::string cases[] = {
      "Parent name=\"" + std::string(size, 'a'),
      [&] {
        std::string s;
        while (s.size() < size) s += "Parent name = \"aaaaaaaaaaStadiu ";
        return s;
      }(),
      [&] {
        // The next quote after a value is the one that ends the following box's name, so every
        // other box does match. That is why the test makes no claim about `values`.
        std::string s;
        while (s.size() < size) s += "StadiumShadowBoundingBox__X__Y__Z\" value=\"1 2 ";
        return s;
      }(),
      std::string(size, ' '),
  };
  for (const std::string& text : cases) {
    EXPECT_EQ(addons::SizeClass(text), std::nullopt);
    const std::vector<std::string> values = addons::ShadowValues(text);
    const std::string replaced = addons::ReplaceShadowValues(text, "9");
    // A match holds at least one character and is replaced by the single "9", so the text can't
    // grow.
    EXPECT_LE(replaced.size(), text.size());
    (void)values;
  }
}

}  // namespace
