/*
 * Makes the lighting texts of one stadium by filling game A's templates with what the disc's texts
 * say. ConvertStadiumTexts takes one of two paths: a stadium with a dome text gets one filled dome
 * template and is done, any other gets the six weather templates, each with a size class and the
 * extent from ShadowExtent. The disc's code serves to find the sources, game A's code to name and
 * fill the results.
 */
#include "launcher/addons/stadiums/stadium_texts.h"

#include <algorithm>
#include <cstdio>
#include <locale>
#include <sstream>

#include "launcher/addons/archive/addons_error.h"
#include "launcher/addons/archive/byte_routines.h"
#include "launcher/addons/stadiums/text_patterns.h"

namespace addons {

const char* const kWeathers[6] = {"clear",        "partlyCloudy", "overcast",
                                  "overcastRain", "overcastSnow", "overcastFog"};

namespace {

const Entry& Find(const Archive& library, const std::string& name) {
  const Entry* entry = FindEntry(library, name);
  if (entry == nullptr) Fail("a file is missing: " + name);
  return *entry;
}

// The numbers of a shadow value, read as a stream reads doubles: up to the
// first one that can't be read.
std::vector<double> Numbers(const std::string& value) {
  std::istringstream in(value);
  // The classic locale reads the point as the decimal sign; under a global locale with a decimal
  // comma, "0.5" would stop after the 0.
  in.imbue(std::locale::classic());
  std::vector<double> numbers;
  double x = 0;
  while (in >> x) numbers.push_back(x);
  return numbers;
}

std::string Formatted(double x) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%g", x);
  return buffer;
}

}  // namespace

// The values "1 5 2" and "3 4" give "3 5": the shorter one has two numbers, and each position
// takes its largest. A value without a readable number makes the result an empty text, which is
// not the same as nothing.
std::optional<std::string> ShadowExtent(const std::string& clear_text) {
  const std::vector<std::string> values = ShadowValues(clear_text);
  if (values.empty()) return std::nullopt;
  std::vector<std::vector<double>> lists;
  size_t shortest = SIZE_MAX;
  for (const std::string& value : values) {
    lists.push_back(Numbers(value));
    shortest = std::min(shortest, lists.back().size());
  }
  std::string text;
  for (size_t k = 0; k < shortest; ++k) {
    double largest = lists[0][k];
    for (const std::vector<double>& list : lists) largest = std::max(largest, list[k]);
    if (k > 0) text += " ";
    text += Formatted(largest);
  }
  return text;
}

std::vector<NewEntry> ConvertStadiumTexts(const Archive& vosk13_library,
                                          const Archive& installed_library,
                                          const std::string& vosk13_code,
                                          const std::string& game_a_code) {
  const std::string& v = vosk13_code;
  const std::string& g = game_a_code;
  std::vector<NewEntry> made;
  if (FindEntry(vosk13_library, v + "_dome") != nullptr) {
    const Entry& dome = Find(installed_library, "ALAMOX_dome");
    std::string text = UnpackEntry(installed_library, dome);
    text = ReplaceAll(ReplaceAll(text, "ALAMOX", g), "alamox", g);
    made.push_back(MakeEntry(std::move(text), g + "_dome", dome.tag, true));
    return made;
  }

  // The clear text's shadow extent, the same for every weather: read once,
  // when the first weather gets to it.
  bool have_extent = false;
  std::optional<std::string> extent;
  for (const char* weather : kWeathers) {
    const Entry* source = FindEntry(vosk13_library, v + "_" + weather);
    // A weather the disc has no text for takes its size class from the overcast text; if that is
    // missing too, the conversion fails.
    if (source == nullptr) source = &Find(vosk13_library, v + "_overcast");
    std::string size = SizeClass(UnpackEntry(vosk13_library, *source)).value_or("small");
    // A "tiny" stadium and one without a size class both end up as "smallStadium", the word the
    // template already holds.
    size = ReplaceAll(size, "tiny", "small");
    if (!have_extent) {
      extent = ShadowExtent(UnpackEntry(vosk13_library, Find(vosk13_library, v + "_clear")));
      have_extent = true;
    }
    const Entry& templ = Find(installed_library, std::string("HSSTAD_") + weather);
    std::string text = UnpackEntry(installed_library, templ);
    text = ReplaceAll(ReplaceAll(text, "HSSTAD", g), "smallStadium", size + "Stadium");
    // Without an extent the template keeps its own shadow values.
    if (extent) text = ReplaceShadowValues(text, *extent);
    made.push_back(MakeEntry(std::move(text), g + "_" + weather, templ.tag, true));
  }
  return made;
}

}  // namespace addons
