#include "launcher/shell/ui/game_run.h"

// Starting games and judging their end are not built yet.
void StartGame(LauncherState&, int) {}
void WatchRunningGame(LauncherState&) {}
