/*
 * Keeps the process-wide state of the Addons and answers questions about it from the disk. Whether
 * an addition is made or on is not stored but worked out by StateOf from the files at each call.
 * The mutex is not recursive, so functions that hold it use AddonsDirFor with the game folder they
 * already have, while the others get a copy through GameFolder. SetDiscStatus writes the log
 * first, then the row, and calls the observer last.
 */
#include "launcher/addons/state/addons_state.h"

#include <fstream>
#include <optional>
#include <system_error>

#include "launcher/addons/state/catalogue.h"
#include "launcher/addons/state/file_move.h"
#include "launcher/shell/folders/environment.h"
#include "runtime/log/text_convert.h"

namespace addons {
namespace {

bool Exists(const std::filesystem::path& file) {
  // The error_code form does not throw; a file that can't be examined counts as not there.
  std::error_code ec;
  return std::filesystem::exists(file, ec);
}

// Made and on of one addition, looked up in `dir` and its off folder.
AdditionState StateOf(const Addition& addition, const std::filesystem::path* dir) {
  AdditionState row;
  row.title = addition.title;
  row.description = addition.description;
  row.kind = addition.kind;
  if (!dir) return row;
  // Both start true and each lacking file turns them off. A file in off keeps `made` but clears
  // `on`.
  row.made = row.on = true;
  for (const char* file : addition.files) {
    const bool here = Exists(*dir / file);
    row.on = row.on && here;
    row.made = row.made && (here || Exists(*dir / "off" / file));
  }
  return row;
}

// Guarded by the state's mutex.
StatusObserver& Observer() {
  static StatusObserver observer;
  return observer;
}

}  // namespace

State& TheState() {
  static State state;
  return state;
}

std::vector<Disc> FreshDiscs() {
  std::vector<Disc> discs(kDiscKindCount);
  for (int kind = 0; kind < kDiscKindCount; ++kind) {
    discs[kind].title = SourceDiscs[kind].title;
    discs[kind].platform = SourceDiscs[kind].platform;
  }
  return discs;
}

// Takes no lock, and leaves `dir` as it is when it returns false; AddonsDir relies on that to
// return an empty path.
bool AddonsDirFor(const std::filesystem::path& game, std::filesystem::path& dir) {
  if (std::optional<std::string> value = EnvText("LAUNCHER_ADDONS")) {
    dir = std::filesystem::path(Utf8ToWide(*value));
    return true;
  }
  if (game.empty()) return false;
  dir = game / "userdata" / "addons";
  return true;
}

std::filesystem::path GameFolder() {
  State& state = TheState();
  std::lock_guard<std::mutex> lock(state.mutex);
  return state.game;
}

std::filesystem::path AddonsDir() {
  std::filesystem::path dir;
  AddonsDirFor(GameFolder(), dir);
  return dir;
}

std::filesystem::path OffDir() {
  std::filesystem::path dir;
  if (!AddonsDirFor(GameFolder(), dir)) return {};
  return dir / "off";
}

bool IsMadeIn(const std::filesystem::path& game, int kind) {
  std::filesystem::path dir;
  const bool have_dir = AddonsDirFor(game, dir);
  for (const Addition& addition : Additions) {
    if (addition.kind != kind) continue;
    // Tested inside the loop, so a kind without additions is made even when there is no folder.
    if (!have_dir || !StateOf(addition, &dir).made) return false;
  }
  return true;
}

bool IsMade(int kind) { return IsMadeIn(GameFolder(), kind); }

std::vector<AdditionState> ListAdditions() {
  State& state = TheState();
  std::lock_guard<std::mutex> lock(state.mutex);
  std::filesystem::path dir;
  // The game folder is asked for first, so the override alone does not make anything show as made.
  const bool have_dir = !state.game.empty() && AddonsDirFor(state.game, dir);
  std::vector<AdditionState> rows;
  // The files are examined under the lock that SwitchAddition also holds, so a list never shows a
  // switch half done.
  for (const Addition& addition : Additions) rows.push_back(StateOf(addition, have_dir ? &dir : nullptr));
  return rows;
}

void SwitchAddition(int row, bool on) {
  if (row < 0 || size_t(row) >= Additions.size()) return;
  State& state = TheState();
  std::lock_guard<std::mutex> lock(state.mutex);
  std::filesystem::path dir;
  if (state.game.empty() || !AddonsDirFor(state.game, dir)) return;
  const std::filesystem::path off = dir / "off";
  std::error_code ec;
  // The first switch may find no off folder. An error here is dropped; the moves then have no
  // place to go.
  std::filesystem::create_directories(off, ec);
  for (const char* file : Additions[size_t(row)].files) {
    if (on) {
      MoveReplacing(off / file, dir / file);
    } else {
      MoveReplacing(dir / file, off / file);
    }
  }
}

std::vector<Disc> Discs() {
  State& state = TheState();
  std::lock_guard<std::mutex> lock(state.mutex);
  return state.discs;
}

std::string Message() {
  State& state = TheState();
  std::lock_guard<std::mutex> lock(state.mutex);
  return state.message;
}

// Must not be called with the mutex held, since GameFolder and the block below both lock it.
void SetDiscStatus(int kind, bool busy, float progress, const std::string& message) {
  if (kind < 0 || kind >= kDiscKindCount) return;
  if (!message.empty()) {
    std::filesystem::path dir;
    if (AddonsDirFor(GameFolder(), dir)) {
      std::error_code ec;
      // An empty path stands for the current folder, which needs no creating.
      if (!dir.empty()) std::filesystem::create_directories(dir, ec);
      // Binary mode keeps the line ends as single line feeds, and append keeps the earlier lines.
      std::ofstream log(dir / "addons.log", std::ios::binary | std::ios::app);
      log << SourceDiscs[kind].title << ": " << message << "\n";
    }
  }
  State& state = TheState();
  StatusObserver observer;
  Disc row;
  {
    std::lock_guard<std::mutex> lock(state.mutex);
    // The table is filled on first need, so a status may be set before anything else has made the
    // rows.
    if (state.discs.size() != size_t(kDiscKindCount)) state.discs = FreshDiscs();
    Disc& disc = state.discs[size_t(kind)];
    disc.busy = busy;
    disc.progress = progress;
    disc.message = message;
    // Both the observer and the row are copied under the lock and used after it, so an observer
    // can call Discs or even SetStatusObserver without locking up.
    observer = Observer();
    if (observer) row = disc;
  }
  if (observer) observer(kind, row);
}

void SetStatusObserver(StatusObserver observer) {
  State& state = TheState();
  std::lock_guard<std::mutex> lock(state.mutex);
  Observer() = std::move(observer);
}

}  // namespace addons
