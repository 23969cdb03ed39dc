/*
 * Starts a game process and later notices its end. The two functions are a pair: StartGame holds
 * cloud syncing, names the current game and sets the play time mark, and WatchRunningGame undoes
 * or settles each of these. A set state.process means a game is running and blocks a second start.
 */
#include "launcher/shell/ui/game_run.h"

#include <windows.h>

#include <SDL.h>

#include <cstdlib>
#include <system_error>

#include "launcher/online/cloud_saves.h"
#include "launcher/service/play_time_store.h"
#include "launcher/service/presence.h"
#include "launcher/shell/library/game_end.h"
#include "launcher/shell/library/game_environment.h"
#include "launcher/shell/library/game_folders.h"
#include "launcher/shell/library/play_time.h"
#include "runtime/log/wine_check.h"

namespace {

// The exit code of a game that has ended since the last pass: a real end,
// or on the first frame the LAUNCHER_FAKE_EXIT hook's code for game A.
bool TakeGameEnd(LauncherState& state, uint32_t* exit_code) {
  if (state.first_frame && state.fake_exit && !state.fake_exit_taken) {
    state.fake_exit_taken = true;
    // The hook stands in for a run of the first game, and no process handle is touched.
    state.running = 0;
    *exit_code = static_cast<uint32_t>(std::strtoul(state.fake_exit->c_str(), nullptr, 16));
    return true;
  }
  // A timeout of 0 only asks whether the process has ended, so the frame loop doesn't block.
  if (!state.process || WaitForSingleObject(state.process, 0) != WAIT_OBJECT_0) return false;
  DWORD code = 0;
  GetExitCodeProcess(state.process, &code);
  CloseHandle(state.process);
  state.process = nullptr;
  *exit_code = code;
  return true;
}

}  // namespace

void StartGame(LauncherState& state, int index) {
  if (index < 0 || index >= kGameCount || state.process) return;
  GameEntry& entry = state.games[index];
  // Held before the process starts, so the game doesn't begin ahead of the hold; a failed start
  // must release it again.
  CloudHold();
  const bool wine = WineVersion() != nullptr;
  SetGameEnvironment(state.settings, entry.game_folder, wine);
  std::error_code ec;
  // With an error code, a log that doesn't exist is no reason to throw.
  std::filesystem::remove(entry.game_folder / L"vkd3d.log", ec);

  void* process = nullptr;
  std::string error;
  if (!StartProcess(&process, entry.exe_path, entry.game_folder, &error)) {
    entry.status = "Couldn't start: " + error;
    CloudRelease();
    return;
  }
  state.process = process;
  SetCurrentGame(entry.game_id);
  state.play_mark_ns = MonotonicNs();
  entry.status = "Running";
  SDL_MinimizeWindow(state.window);
  state.running = index;
}

void WatchRunningGame(LauncherState& state) {
  uint32_t exit_code = 0;
  if (!TakeGameEnd(state, &exit_code)) return;
  CloudRelease();
  SetCurrentGame(std::string());
  if (state.running >= 0 && state.running < kGameCount) {
    GameEntry& entry = state.games[state.running];
    if (!state.fake_exit) {
      // Books the time since the last mark; BookPlayTime has already booked what came before it.
      AddPlayTime(entry.game_id, PlayTimeAtEnd(MonotonicNs(), state.play_mark_ns));
    }
    JudgeGameEnd(entry, exit_code, &state.pending_reports);
  }
  SDL_RestoreWindow(state.window);
  SDL_RaiseWindow(state.window);
  // Reset last, since the steps above still need the index of the ended game.
  state.running = -1;
}
