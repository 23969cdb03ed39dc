// Online presence: which game this PC plays, and how many play each game.
#pragma once
#include <string>

void StartPresence();
// The game being played, empty for none.
void SetCurrentGame(const std::string& game_id);
// Players online for that game; -1 when unknown.
int OnlineCount(const std::string& game_id);
