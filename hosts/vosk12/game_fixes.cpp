// Game A's numbers for the shared game-fault fixes. Its hooks are registered
// with the rest of game A's modifications.
#include "services/game_fixes/game_fix_params.h"

const GameFixParams& ThisGameFixes() {
  static constexpr GameFixParams kGameA{532, true, 60, false, true, 0x83307768};
  return kGameA;
}
