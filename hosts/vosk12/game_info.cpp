/*
 * Hands out one GameInfo, built on the first call and kept afterwards.
 */
#include "runtime/binding/game_info.h"

const GameInfo& ThisGame() {
  static const GameInfo info{"VOSK Zevezira 12 recomp runtime", "vosk12.log", "vosk12"};
  return info;
}
