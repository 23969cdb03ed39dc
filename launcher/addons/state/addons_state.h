// The state the Addons worker, the builders and the launcher's frame loop
// share: the table of the four source discs, the addons folder and its off
// folder, the made and on states of the additions, switching them, the
// message of the last given disc image and addons.log. One mutex guards it
// all; the read-outs return copies taken under it.
#pragma once
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace addons {

struct Disc {
  std::string title;
  std::string platform;
  bool made = false;  // every addition of this kind exists
  bool busy = false;  // a job for this disc is running
  float progress = 0;
  std::string message;  // the last status sentence, may be empty
};

struct AdditionState {
  std::string title;
  std::string description;
  int kind = 0;  // index of the disc it is made from
  bool made = false;  // every file is in the addons folder or in off
  bool on = false;    // every file is in the addons folder itself
};

// One per process. `base` is written only before the worker starts; every
// other field only under `mutex`.
struct State {
  std::mutex mutex;
  std::condition_variable wake;
  std::filesystem::path base;  // the install folder
  std::filesystem::path game;  // game A's folder; empty while there is none
  std::vector<Disc> discs;     // one row per DiscKind, in kind order
  std::deque<std::filesystem::path> queue;  // disc images to use, first in first out
  bool rescan = false;
  bool paused = false;
  bool stop = false;
  std::string message;
};

State& TheState();

// The disc table as it starts: titles and platforms, nothing made or busy.
std::vector<Disc> FreshDiscs();

// The addons folder: LAUNCHER_ADDONS (UTF-8) when that variable is set, even
// to an empty value, else userdata\addons of the game folder; empty when
// there is neither. Takes the lock to read the game folder.
std::filesystem::path AddonsDir();
// A copy of the game folder, taken under the lock.
std::filesystem::path GameFolder();
std::filesystem::path OffDir();

// The addons folder for `game` (a copy of the game folder taken under the
// lock), for code that already holds the lock or works from such a copy.
// False when there is no addons folder at all.
bool AddonsDirFor(const std::filesystem::path& game, std::filesystem::path& dir);

// True when every file of every addition of `kind` is in the addons folder
// or in off; a kind without additions counts as made.
bool IsMade(int kind);
bool IsMadeIn(const std::filesystem::path& game, int kind);

// The six additions in catalogue order; without a game folder neither made
// nor on.
std::vector<AdditionState> ListAdditions();

// Moves the files of addition `row` (0..5; others do nothing) into the
// addons folder (on) or into off (off), replacing what is there. Nothing
// without a game folder; a failing move is ignored.
void SwitchAddition(int row, bool on);

std::vector<Disc> Discs();
std::string Message();

// Sets the row's busy flag, progress and message. A non-empty message is
// first appended to addons.log as "<disc title>: <message>\n" (outside the
// lock); an empty one clears the row's message and logs nothing.
void SetDiscStatus(int kind, bool busy, float progress, const std::string& message);

// Tests follow a job step by step (and stop, pause or cut an image at a
// chosen step): the observer is called by SetDiscStatus on its own thread,
// after the row is set and outside the lock, with the kind and a copy of the
// row. An empty function removes it.
using StatusObserver = std::function<void(int kind, const Disc& row)>;
void SetStatusObserver(StatusObserver observer);

}  // namespace addons
