/*
 * Returns one fixed record of game A's texts and guest addresses, built on the first call.
 */
#include "gpu/video/game_video.h"

const GameVideo& ThisGameVideo() {
  static const GameVideo video{L"VOSK12Recomp", L"VOSK Zevezira 12 (recomp)",
                               L"VOSK Zevezira 12 (recomp) - %d fps", 0x880A71E0, 0x8809B9C0,
                               {0x88093740, 0x88093360}};
  return video;
}
