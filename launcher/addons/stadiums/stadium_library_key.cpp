#include "launcher/addons/stadiums/stadium_library_key.h"

#include "launcher/addons/stadiums/hex_key.h"

// The key comes from the build (database_key.cmake).
#ifndef GV_ADDONS_STADIUM_LIBRARY_KEY
#error "GV_ADDONS_STADIUM_LIBRARY_KEY is not set"
#endif

namespace addons {

std::string StadiumLibraryKey() {
  static const char hex[] = GV_ADDONS_STADIUM_LIBRARY_KEY;
  static_assert(sizeof hex == 17, "GV_ADDONS_STADIUM_LIBRARY_KEY is 16 hex digits");
  return KeyFromHex(hex);
}

}  // namespace addons
