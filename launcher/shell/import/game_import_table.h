// The two games a disc image can hold, and the digest of the default.xex of
// the one disc version of each that the system works with.
#pragma once
#include <cstdint>
#include <string>

struct ImportGame {
  const char* id;     // folder name in the base folder, key in the kit
  const char* title;  // as the user reads it
  uint32_t title_id;  // in default.xex
};

// The game with this title id; null for any other.
const ImportGame* FindImportGame(uint32_t title_id);
// SHA-256 of the game's default.xex, 64 lower-case hexadecimal characters
// (a build setting).
std::string ExpectedXexDigest(const std::string& game_id);
