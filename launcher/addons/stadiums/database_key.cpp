/*
 * Turns the 16 hex digits set by the build into the 8 raw key bytes, high digit first, with the
 * digit count checked at compile time.
 */
#include "launcher/addons/stadiums/database_key.h"

// The key comes from the build (database_key.cmake).
#ifndef GV_ADDONS_DATABASE_KEY
#error "GV_ADDONS_DATABASE_KEY is not set"
#endif

namespace addons {

std::string DatabaseKey() {
  const char hex[] = GV_ADDONS_DATABASE_KEY;
  static_assert(sizeof hex == 17, "GV_ADDONS_DATABASE_KEY is 16 hex digits");
  auto digit = [](char c) { return c <= '9' ? c - '0' : c - 'a' + 10; };
  std::string key;
  for (int i = 0; i < 16; i += 2) key.push_back(char(digit(hex[i]) << 4 | digit(hex[i + 1])));
  return key;
}

}  // namespace addons
