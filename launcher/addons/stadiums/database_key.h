// The entry key of the game database in the VOSK 13 disc's qkl_boot.AST: a
// fact of the game data, set by the build (GV_ADDONS_DATABASE_KEY, 16
// lower-case hex digits of the key bytes in stored order).
#pragma once
#include <string>

namespace addons {

// The 8 key bytes.
std::string DatabaseKey();

}  // namespace addons
