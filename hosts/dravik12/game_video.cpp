/*
 * Hands out one constant record of video texts and guest addresses, built on first use.
 */
#include "gpu/video/game_video.h"

const GameVideo& ThisGameVideo() {
  static const GameVideo video{L"Dravik12Recomp", L"Dravik KRL 12 (recomp)", L"Dravik KRL 12 (recomp) - %d fps",
                               0x82380510, 0x823854C0, {0x82387AE0, 0x82387700}};
  return video;
}
