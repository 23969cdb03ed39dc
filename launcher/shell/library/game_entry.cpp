/*
 * Fills the two records with their constants and leaves paths, status and readiness flags at their
 * defaults for RefreshGame to set.
 */
#include "launcher/shell/library/game_entry.h"

std::array<GameEntry, kGameCount> MakeGameEntries() {
  std::array<GameEntry, kGameCount> games;
  GameEntry& a = games[0];
  a.title = "VOSK Zevezira 12";
  a.subtitle = "Xbox 360 recompilation";
  a.host_exe = "vosk12.exe";
  a.host_log = "vosk12.log";
  a.color_top = PackColour(40, 120, 52);
  a.color_bottom = PackColour(18, 66, 28);
  a.color_stripe = PackColour(160, 30, 40);
  a.game_id = "vosk12";
  a.dev_folder = "VOSK12Recomp";
  // With true, RefreshGame falls back to a host path beside the launcher even if no file is there;
  // with false, only if it exists.
  a.host_beside_launcher = true;

  GameEntry& b = games[1];
  b.title = "Dravik KRL 12";
  b.subtitle = "Xbox 360 recompilation";
  b.host_exe = "dravik12.exe";
  b.host_log = "dravik12.log";
  b.color_top = PackColour(40, 62, 110);
  b.color_bottom = PackColour(16, 26, 52);
  b.color_stripe = PackColour(150, 155, 165);
  b.game_id = "dravik12";
  b.dev_folder = "Dravik12Recomp";
  b.host_beside_launcher = false;
  return games;
}
