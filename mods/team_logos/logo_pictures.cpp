/*
 * Holds the process-wide state of the logo pictures, mostly as function-local statics, so each is
 * built on its first use whatever the start-up order. The accessors take no lock themselves: a
 * caller locks the matching mutex before it touches a reference.
 */
#include "mods/team_logos/logo_pictures.h"

namespace mods {

std::atomic<uint8_t> HighSchoolGame{0};

std::mutex& LogoSlotMutex() {
  static std::mutex m;
  return m;
}

std::vector<LogoPictureSlot>& LogoPictureSlots() {
  static std::vector<LogoPictureSlot> slots;
  return slots;
}

uint32_t& LogoUseCounter() {
  static uint32_t counter = 0;
  return counter;
}

std::unordered_set<uint32_t>& StaleLogoPictures() {
  static std::unordered_set<uint32_t> stale;
  return stale;
}

std::mutex& TeamLogoMapMutex() {
  static std::mutex m;
  return m;
}

std::unordered_map<uint32_t, TeamLogo>& TeamLogoMap() {
  static std::unordered_map<uint32_t, TeamLogo> map;
  return map;
}

}  // namespace mods
