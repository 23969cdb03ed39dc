// The logo pictures that custom schools show in a game, kept for the whole
// process: a list of slots, each a block of guest memory holding the XPR2
// file of one logo choice (slot i is picture number 402 + i), the map of
// which team shows which picture, and the pictures whose slot was refilled
// with another logo since their texture was made.
//
// Locks: the map's mutex first, then the slot mutex inside it; neither is
// held across a guest call or a query.
#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace mods {

constexpr uint32_t kFirstLogoPicture = 402;
constexpr uint32_t kLogoPictureSlots = 110;         // slots are reused from then on
constexpr uint32_t kNoLogoPicture = 125;            // shown when no logo picture could be had
constexpr uint32_t kLogoPictureBlockBytes = 0x101000;

struct LogoPictureSlot {
  uint32_t key;      // logo | colour 1 << 9 | colour 2 << 15
  uint32_t picture;  // guest address of the block (16-byte aligned, never freed)
  uint32_t bytes;    // picture byte count
  uint32_t stamp;    // the use counter's value at the last use
  uint32_t texture;  // texture memory, 0 until the logo's texture is made
};
static_assert(sizeof(LogoPictureSlot) == 20);

struct TeamLogo {
  uint32_t picture;  // picture number
  uint8_t midfield;  // shown at midfield of the team's stadium
};

// Guarded by LogoSlotMutex: the slots, the use counter and StaleLogoPictures.
std::mutex& LogoSlotMutex();
std::vector<LogoPictureSlot>& LogoPictureSlots();
uint32_t& LogoUseCounter();
std::unordered_set<uint32_t>& StaleLogoPictures();

// Guarded by TeamLogoMapMutex: team id -> the picture it shows.
std::mutex& TeamLogoMapMutex();
std::unordered_map<uint32_t, TeamLogo>& TeamLogoMap();

// Whether the team whose look the game set up last is a high school (school
// id below 16); written with an exchange on each set-up.
extern std::atomic<uint8_t> HighSchoolGame;

// The key of a logo with its two colours.
inline uint32_t LogoPictureKey(uint32_t logo, uint32_t colour1, uint32_t colour2) {
  return logo | colour1 << 9 | colour2 << 15;
}

}  // namespace mods
