// Play time per game, kept across runs in playtime.txt of the data folder:
// one "game id=whole seconds" line per game.
#pragma once
#include <filesystem>
#include <string>

std::filesystem::path PlayTimeFilePath();
// Adds positive seconds to the game's total and rewrites the file (under a
// side name first, then moved into place).
void AddPlayTime(const std::string& game_id, double seconds);
// Whole minutes played of that game.
int PlayMinutes(const std::string& game_id);
