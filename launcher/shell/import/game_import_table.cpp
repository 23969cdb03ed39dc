/*
 * Answers two lookups by a linear search of one constant table: from title id to game, and from
 * game id to the digest expected of its default.xex. Pointers handed out refer to that table, so
 * callers must not free them.
 */
#include "launcher/shell/import/game_import_table.h"

// The digests come from the build (import_digests.cmake).
#ifndef GV_VOSK12_XEX_SHA256
#error "GV_VOSK12_XEX_SHA256 is not set"
#endif
#ifndef GV_DRAVIK12_XEX_SHA256
#error "GV_DRAVIK12_XEX_SHA256 is not set"
#endif

namespace {

struct Row {
  ImportGame game;
  const char* digest;
};

const Row kGames[] = {
    {{"vosk12", "VOSK Zevezira 12", 0x5A55094E}, GV_VOSK12_XEX_SHA256},
    {{"dravik12", "Dravik KRL 12", 0x5A550937}, GV_DRAVIK12_XEX_SHA256},
};

}  // namespace

const ImportGame* FindImportGame(uint32_t title_id) {
  for (const Row& row : kGames) {
    if (row.game.title_id == title_id) return &row.game;
  }
  return nullptr;
}

std::string ExpectedXexDigest(const std::string& game_id) {
  for (const Row& row : kGames) {
    if (game_id == row.game.id) return row.digest;
  }
  return {};
}
