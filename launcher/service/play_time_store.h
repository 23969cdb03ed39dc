// Play time per game, kept across runs in playtime.txt of the data folder:
// one "game id=whole seconds" line per game.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>

std::filesystem::path PlayTimeFilePath();
// Adds positive seconds to the game's total and rewrites the file (under a
// side name first, then moved into place).
void AddPlayTime(const std::string& game_id, double seconds);
// Whole minutes played of that game.
int PlayMinutes(const std::string& game_id);

// The rules of the table's numbers, used by the functions above.
// A file value read as atof reads it; not finite or negative gives 0.
double PlayTimeSeconds(const char* value);
// Seconds / 60 truncated, at most the largest int; 0 for NaN or below 0.
int WholeMinutes(double seconds);
// The file's whole seconds: truncated, 0 for NaN or below 0, held to the
// uint64 range.
uint64_t WrittenSeconds(double seconds);
