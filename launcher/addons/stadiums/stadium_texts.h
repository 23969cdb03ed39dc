// The lighting and weather settings texts of one VOSK 13 stadium made from
// game A's templates: a dome gets one text from ALAMOX_dome; any other
// stadium one text per weather from HSSTAD_<weather>, with the stadium's
// size class and shadow extent carried over from its VOSK 13 texts.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "launcher/addons/archive/archive.h"
#include "launcher/addons/archive/archive_builder.h"

namespace addons {

// The weathers in the order their entries are made.
extern const char* const kWeathers[6];

// The entries of stadium `vosk13_code` under its game-A code `game_a_code`
// (G_dome, or G_<weather> for the six weathers), compressed with the tag of
// their template. Fails "a file is missing: NAME" with the entry that was
// sought, and with the unpacker's and the entry maker's messages.
std::vector<NewEntry> ConvertStadiumTexts(const Archive& vosk13_library,
                                          const Archive& installed_library,
                                          const std::string& vosk13_code,
                                          const std::string& game_a_code);

// The shadow extent of a clear-weather text: per position the largest of the
// numbers of every shadow value, as many as the shortest value holds, each
// as "%g", joined by single blanks. Nothing when the text holds no shadow
// value.
std::optional<std::string> ShadowExtent(const std::string& clear_text);

}  // namespace addons
