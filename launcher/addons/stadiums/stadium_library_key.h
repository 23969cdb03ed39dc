// The entry key of the stadium library (the stadiums' lighting and weather
// settings texts) in qkl_fe2ig.AST, the same in the installed game and on the
// VOSK 13 disc: a fact of the game data, set by the build
// (GV_ADDONS_STADIUM_LIBRARY_KEY, 16 lower-case hex digits of the key bytes
// in stored order).
#pragma once
#include <string>

namespace addons {

// The 8 key bytes.
std::string StadiumLibraryKey();

}  // namespace addons
