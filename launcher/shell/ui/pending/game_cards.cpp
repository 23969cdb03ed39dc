#include "launcher/shell/ui/game_cards.h"

// The cards are not built yet; the window keeps their place.
void DrawGameCards(LauncherState&) {}
