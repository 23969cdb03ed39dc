// Play time per game.
#pragma once
#include <string>

// Adds positive seconds to the game's total.
void AddPlayTime(const std::string& game_id, double seconds);
// Whole minutes played of that game.
int PlayMinutes(const std::string& game_id);
