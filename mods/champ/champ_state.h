// Process-wide words of the CHAMP team: the strength word handed to the game
// for the game being started (written when a game starts), and the CHAMP
// school with the id it plays the playoffs as, set only while the game's
// playoff set-up runs.
#pragma once
#include <atomic>
#include <cstdint>

namespace mods {

extern std::atomic<uint32_t> GameOpponentStrength;
extern std::atomic<uint32_t> ChampSchool;
extern std::atomic<uint32_t> ChampPlayoffId;

}  // namespace mods
