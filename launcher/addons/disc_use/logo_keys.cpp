/*
 * Turns the two hexadecimal build settings into raw key bytes, each on its first call and then
 * kept for the rest of the run.
 */
#include "launcher/addons/disc_use/logo_keys.h"

#include <cstddef>

#ifndef GV_ADDONS_KRL_LOGOS_KEY
#error "GV_ADDONS_KRL_LOGOS_KEY is not set"
#endif
#ifndef GV_ADDONS_CREATE_TEAM_LOGOS_KEY
#error "GV_ADDONS_CREATE_TEAM_LOGOS_KEY is not set"
#endif

namespace addons {
namespace {

// Right only for 0-9 and a-f: 'c' gives 99 - 97 + 10 = 12.
int Nibble(char c) { return c <= '9' ? c - '0' : c - 'a' + 10; }

// The build checks that each setting is 16 lower-case hexadecimal digits.
std::string KeyBytes(const char* hex) {
  std::string key;
  // Two digits make one byte, the high one first: "4b" gives 4 * 16 + 11 = 75.
  for (size_t i = 0; hex[i] && hex[i + 1]; i += 2) key.push_back(char(Nibble(hex[i]) * 16 + Nibble(hex[i + 1])));
  return key;
}

}  // namespace

const std::string& KrlTeamLogosKey() {
  static const std::string key = KeyBytes(GV_ADDONS_KRL_LOGOS_KEY);
  return key;
}

const std::string& CreateTeamLogosKey() {
  static const std::string key = KeyBytes(GV_ADDONS_CREATE_TEAM_LOGOS_KEY);
  return key;
}

}  // namespace addons
