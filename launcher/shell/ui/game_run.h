// Playing a game: its start from a card and the judgement of its end.
#pragma once
#include "launcher/shell/ui/launcher_state.h"

// Starts the card's game (the card's Play button).
void StartGame(LauncherState& state, int index);
// Once per pass: notices a game that has ended and judges how it ended.
void WatchRunningGame(LauncherState& state);
