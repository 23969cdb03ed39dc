/*
 * Hands out one constant record of game texts, built on the first call and shared by later ones.
 */
#include "runtime/binding/game_info.h"

const GameInfo& ThisGame() {
  static const GameInfo info{"Dravik KRL 12 recomp runtime", "dravik12.log", "dravik12"};
  return info;
}
