// What a game card says: its Play button's label and whether it can be
// pressed, its status line with its colour, and its reviews and
// players-online lines. The card draws these; they are worked out here from
// copies of the game's states.
#pragma once
#include <string>

#include "launcher/shell/build/build_queue.h"
#include "launcher/shell/import/disc_watcher.h"
#include "launcher/shell/library/game_entry.h"

struct CardInputs {
  const GameEntry* entry = nullptr;
  BuildStatus build;
  ImportStatus import;
  bool any_import = false;    // the watcher is working on some image
  bool game_running = false;  // some game's process runs
  bool this_running = false;  // and it is this card's game
  bool cloud_busy = false;
};

struct PlayButton {
  bool can_play = false;
  bool can_retry = false;
  bool can_choose = false;
  bool enabled = false;
  std::string label;  // with the "###play" suffix that keeps the button's identity
};

PlayButton MakePlayButton(const CardInputs& in);

struct StatusLine {
  std::string text;
  bool warning = false;
};

StatusLine MakeStatusLine(const CardInputs& in);

// "2 players online", "1 player online", or "Players online: unknown" for a
// negative count.
std::string OnlineText(int count);
// "4.0  (1 review)", "No reviews yet", "Reviews unavailable" or empty.
std::string ReviewsText(int count, double average, bool loaded, bool failed);
// The status after a crash: "It crashed (code C0000005). A crash report was saved."
std::string CrashStatus(uint32_t exit_code);
