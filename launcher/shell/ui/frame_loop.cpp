/*
 * Runs the launcher pass by pass: wait for input, do the work that has come due, then draw one
 * frame. LauncherState carries everything between the steps, and their order matters, because
 * later steps read what earlier ones changed in the same pass. A game is started while a frame is
 * drawn and its end is noticed by WatchRunningGame, so the other steps learn of both through
 * state.process.
 */
#include "launcher/shell/ui/frame_loop.h"

#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_sdl2.h>
#include <imgui_impl_sdlrenderer2.h>

#include "launcher/addons/addons.h"
#include "launcher/online/account.h"
#include "launcher/online/cloud_saves.h"
#include "launcher/service/play_time_store.h"
#include "launcher/service/reviews.h"
#include "launcher/shell/build/build_queue.h"
#include "launcher/shell/import/disc_watcher.h"
#include "launcher/shell/library/game_folders.h"
#include "launcher/shell/settings/input_filter.h"
#include "launcher/shell/library/play_time.h"
#include "launcher/shell/ui/cover_textures.h"
#include "launcher/shell/ui/game_run.h"
#include "launcher/shell/ui/launcher_window.h"
#include "launcher/shell/ui/on_screen_keyboard.h"
#include "launcher/shell/ui/test_pad_device.h"
#include "runtime/log/text_convert.h"

namespace {

void HandleEvent(LauncherState& state, const SDL_Event& e) {
  if (state.no_input && DroppedWithoutInput(e.type)) return;
  ImGui_ImplSDL2_ProcessEvent(&e);
  OskNoteEvent(e);
  switch (e.type) {
    case SDL_QUIT:
      state.quit = true;
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
        CloudRequestSyncIfIdle();
        RescanIsos();
        addons::Rescan();
      }
      break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      // A reset may lose what textures hold, so ImGui drops its own objects and the covers are
      // read from disk again.
      ImGui_ImplSDLRenderer2_DestroyDeviceObjects();
      LoadCoverTextures(state.games, state.base_folder, state.renderer);
      break;
    case SDL_DROPFILE:
      if (e.drop.file) {
        // SDL hands over the dropped name as UTF-8 memory that the receiver must free. The path is
        // a copy of it, so it stays valid after SDL_free.
        const std::filesystem::path dropped(Utf8ToWide(e.drop.file));
        if (addons::IsAddonsDisc(dropped)) {
          addons::UseIso(dropped);
        } else {
          ImportChosenIso(dropped);
        }
        SDL_free(e.drop.file);
      }
      break;
    default:
      break;
  }
}

void WaitForEvents(LauncherState& state) {
  SDL_Event e;
  // While a game runs the launcher sleeps up to 500 ms to leave the machine to it; otherwise 16 ms
  // gives about 60 passes a second. The loop after it empties the queue, so a burst of events
  // costs one frame.
  if (SDL_WaitEventTimeout(&e, state.process ? 500 : 16)) HandleEvent(state, e);
  while (SDL_PollEvent(&e)) HandleEvent(state, e);
}

void BookPlayTime(LauncherState& state) {
  if (!state.process || state.running < 0 || state.running >= kGameCount) return;
  const uint64_t now = MonotonicNs();
  const double due = PlayTimeDue(now, state.play_mark_ns);
  // A negative value means nothing is due yet. The mark then stays where it is, so the time keeps
  // adding up instead of being lost.
  if (due < 0) return;
  AddPlayTime(state.games[state.running].game_id, due);
  state.play_mark_ns = now;
}

void RefreshGameById(LauncherState& state, const std::string& game_id) {
  for (GameEntry& g : state.games) {
    if (g.game_id == game_id) RefreshGame(g, state.base_folder);
  }
}

void TakeFinishedWork(LauncherState& state) {
  while (std::optional<std::string> id = TakeImportedGame()) RefreshGameById(state, *id);
  while (std::optional<std::string> id = TakeBuiltGame()) RefreshGameById(state, *id);
}

void FollowAddons(LauncherState& state) {
  const GameEntry& a = state.games[0];
  // While the game still needs its disc image the addons get an empty path instead of its folder.
  addons::SetGameDir(a.needs_iso ? std::filesystem::path() : a.game_folder);
  const bool running = state.process != nullptr;
  // SetPaused is called just when the running state changes, not on each pass.
  if (running != state.addons_paused) {
    addons::SetPaused(running);
    state.addons_paused = running;
  }
}

void RunTestHooks(LauncherState& state) {
  // Waits for a signed-in name, then clears the hook so that the review is published once.
  if (state.test_review && !state.account_name.empty()) {
    PublishReview(state.games[0].game_id, 4, *state.test_review);
    state.test_review.reset();
  }
  if (state.test_cloud && state.cloud_setting == 0) {
    CloudSetEnabled(!state.test_cloud->empty() && (*state.test_cloud)[0] == 'y');
    // Reading the setting back ends this hook as soon as the value is no longer 0.
    state.cloud_setting = CloudSavesSetting();
  }
  if (state.test_conflict) {
    const bool cloud = !state.test_conflict->empty() && (*state.test_conflict)[0] == 'c';
    for (const CloudConflict& c : CloudConflicts()) c.Choose(cloud ? 1 : 0);
  }
}

void RenderFrame(LauncherState& state) {
  ImGui_ImplSDLRenderer2_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  OskBeginFrame();
  ImGui::NewFrame();
  DrawLauncherWindow(state, ReadHeaderReadouts(), RealHeaderServices());
  ImGui::Render();

  SDL_SetRenderDrawColor(state.renderer, 0, 0, 0, 255);
  SDL_RenderClear(state.renderer);
  ImGui_ImplSDLRenderer2_RenderDrawData(ImGui::GetDrawData(), state.renderer);
  SDL_RenderPresent(state.renderer);
}

}  // namespace

void WatchAccount(LauncherState& state) {
  const std::string name = AccountUsername();
  const bool owner = IsOwner();
  if (name == state.account_name && owner == state.account_owner) return;
  state.account_name = name;
  state.account_owner = owner;
  // The setting is read again because the account it was read for has changed.
  state.cloud_setting = CloudSavesSetting();
  CloudRequestSync();
}

void RunFrameLoop(LauncherState& state) {
  for (;;) {
    UpdateTestPad(state);
    WaitForEvents(state);
    BookPlayTime(state);
    TakeFinishedWork(state);
    // Comes before WatchRunningGame, so addons resume one pass after a game's end is noticed.
    FollowAddons(state);
    WatchRunningGame(state);
    // Comes before the test hooks, so a review waiting for a sign-in can go out in the same pass.
    WatchAccount(state);
    RunTestHooks(state);
    // A minimised window isn't drawn, but quit must be tested here too, since continue skips the
    // test below. The first_frame flag stays set until a frame has really been drawn.
    if (SDL_GetWindowFlags(state.window) & SDL_WINDOW_MINIMIZED) {
      if (state.quit) return;
      continue;
    }
    RenderFrame(state);
    state.first_frame = false;
    if (state.quit) return;
  }
}
