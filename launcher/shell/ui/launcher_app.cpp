/*
 * Runs the launcher from start to exit. Start-up first rolls back an interrupted update, then
 * makes the window and renderer, reads the games, starts the background services and fills one
 * LauncherState, which the frame loop and the exit sequence then share. Much of the order is fixed
 * by data: the base folder is needed by nearly every later step, the renderer by the cover
 * textures and Dear ImGui, and the settings by the report sender and the release notes. LAUNCHER_
 * environment variables switch on hooks along the way.
 */
#include "launcher/shell/ui/launcher_app.h"

#include <SDL.h>

#include "launcher/addons/addons.h"
#include "launcher/online/account.h"
#include "launcher/online/cloud_saves.h"
#include "launcher/service/presence.h"
#include "launcher/service/reports.h"
#include "launcher/service/reviews.h"
#include "launcher/service/update/self_update.h"
#include "launcher/service/update/install/update_recovery.h"
#include "launcher/shell/folders/base_folder.h"
#include "launcher/shell/build/build_queue.h"
#include "launcher/shell/import/disc_watcher.h"
#include "launcher/shell/folders/environment.h"
#include "launcher/shell/library/game_folders.h"
#include "launcher/shell/library/launcher_version.h"
#include "launcher/shell/library/play_time.h"
#include "launcher/shell/settings/test_hooks.h"
#include "launcher/shell/settings/test_pad.h"
#include "launcher/shell/folders/undone_cleanup.h"
#include "launcher/shell/ui/cover_textures.h"
#include "launcher/shell/ui/frame_loop.h"
#include "launcher/shell/ui/imgui_setup.h"
#include "launcher/shell/ui/test_pad_device.h"
#include "launcher/shell/ui/window_icon.h"

namespace {

// Shows SDL's last error, so call it before another SDL call can replace that text. SDL allows
// this message box even when SDL_Init has failed.
int StartFailure() {
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Galvoran", SDL_GetError(), nullptr);
  return 1;
}

std::filesystem::path FindBaseFolder() {
  std::string sdl_base;
  // SDL allocates the path and may return null; then sdl_base stays empty and BaseFolderFrom has
  // only the current folder to go by.
  if (char* p = SDL_GetBasePath()) {
    sdl_base = p;
    SDL_free(p);
  }
  std::error_code ec;
  // The error_code overload gives an empty path on failure instead of throwing.
  return BaseFolderFrom(sdl_base, std::filesystem::current_path(ec));
}

// The account, cloud and conflict hooks of a test relay.
void StartRelayTestHooks(LauncherState& state) {
  // An account without a user name signs in, one with a user name signs up. Text that can't be
  // parsed does nothing.
  if (std::optional<std::string> text = EnvText("LAUNCHER_TEST_ACCOUNT")) {
    if (std::optional<TestAccount> account = ParseTestAccount(*text)) {
      if (account->username.empty()) {
        SignIn(account->email, account->password);
      } else {
        SignUp(account->email, account->username, account->password);
      }
    }
  }
  state.test_cloud = EnvText("LAUNCHER_TEST_CLOUD");
  state.test_conflict = EnvText("LAUNCHER_TEST_CONFLICT");
}

void ShowWhatsNew(LauncherState& state) {
  WhatsNewChoice choice =
      ChooseWhatsNew(state.settings, EnvText("LAUNCHER_NOTES_FROM"), BackupEntryNames(state.base_folder));
  state.whats_new = std::move(choice.notes);
  // Reads the state's copy, because choice.notes has just been moved from.
  state.show_whats_new = !state.whats_new.empty();
  // The seen version can change in memory alone; the file is written only when the choice asks for
  // that too.
  if (choice.update_seen_version) {
    state.settings.seen_version = kLauncherVersion;
    if (choice.save_settings) SaveSettings(state.settings);
  }
}

// The window goes first, so the user doesn't look at a frozen one while the workers stop. The new
// launcher is started only after the stops and the cloud wait have returned.
void ExitSequence(LauncherState& state) {
  SDL_HideWindow(state.window);
  StopIsoWatcher();
  addons::Stop();
  StopBuilds();
  CloudWaitIdle(15);
  if (state.restart) {
    void* process = nullptr;
    std::string error;
    // The new launcher runs on its own; its handle is not waited for.
    StartProcess(&process, state.base_folder / L"launcher.exe", state.base_folder, &error);
  }
  // Dear ImGui's backends use the renderer and the window, so they shut down before either is
  // destroyed.
  ShutDownImGui();
  SDL_DestroyRenderer(state.renderer);
  SDL_DestroyWindow(state.window);
  SDL_Quit();
}

}  // namespace

int RunLauncher() {
  LauncherState state;
  const std::optional<std::string> test_pad = EnvText("LAUNCHER_TEST_PAD");
  // Set before SDL_Init so that it holds when the controller subsystem starts. With a test pad,
  // input counts even while the window is in the background.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, test_pad ? "1" : "0");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) != 0) return StartFailure();
  // An install or an undo cut off last time is rolled back before anything
  // reads the folder (and before the ".undone" clean-up below).
  if (RecoverInterruptedUpdate(FindBaseFolder())) {
    // launcher.exe itself went back: the copy now in place runs instead, once.
    void* process = nullptr;
    std::string error;
    StartProcess(&process, FindBaseFolder() / L"launcher.exe", FindBaseFolder(), &error);
    // No window, renderer or Dear ImGui context exists yet and no worker runs, so this is the
    // whole clean-up.
    SDL_Quit();
    return 0;
  }

  state.window = SDL_CreateWindow("Galvoran", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280, 800,
                                  SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "direct3d11");
  if (!state.window) return StartFailure();
  // Both attempts below ask for acceleration and vsync; the second only gives up the choice of
  // driver.
  const Uint32 renderer_flags = SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC;
  state.renderer = SDL_CreateRenderer(state.window, -1, renderer_flags);
  if (!state.renderer) {
    // Any driver, even when the environment names one.
    SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, "", SDL_HINT_OVERRIDE);
    state.renderer = SDL_CreateRenderer(state.window, -1, renderer_flags);
    if (!state.renderer) return StartFailure();
  }
  SetWindowIcons(state.window);

  state.base_folder = FindBaseFolder();
  state.games = MakeGameEntries();
  LoadKit(state.base_folder);
  for (GameEntry& g : state.games) {
    RefreshGame(g, state.base_folder);
    // Runs after RefreshGame, which gets the entry to update, and before the watcher starts, so
    // the watcher begins with every game's need already set.
    SetIsoWanted(g.game_id, g.needs_iso);
  }
  StartIsoWatcher(state.base_folder);
  const GameEntry& game_a = state.games[0];
  // Only the first game's folder is passed on, and an empty path while that game still needs its
  // disc image.
  addons::Start(state.base_folder, game_a.needs_iso ? std::filesystem::path() : game_a.game_folder);
  if (std::optional<std::string> discs = EnvText("LAUNCHER_ADDONS_USE")) {
    for (const std::filesystem::path& disc : SplitDiscList(*discs)) addons::UseIso(disc);
  }
  LoadCoverTextures(state.games, state.base_folder, state.renderer);

  // Read before the context is made, since it decides there whether keyboard and gamepad
  // navigation are turned on.
  state.no_input = EnvText("LAUNCHER_NO_INPUT").has_value();
  CreateImGuiContext(state.no_input);
  LoadFonts(state);
  ApplyLauncherStyle();
  InitImGuiBackends(state.window, state.renderer);

  state.auto_play = EnvText("LAUNCHER_AUTOPLAY").has_value();
  state.fake_exit = EnvText("LAUNCHER_FAKE_EXIT");

  state.settings = LoadSettings();
  StartReportSender(state.settings.crash_reports);
  RemoveUndoneFiles(state.base_folder);
  StartUpdateCheck(state.base_folder);
  state.update_auto = EnvText("LAUNCHER_UPDATE_AUTO").has_value();
  state.open_on_start = EnvText("LAUNCHER_OPEN");
  state.test_cover = EnvText("LAUNCHER_COVER");
  state.restore_auto = EnvText("LAUNCHER_RESTORE_AUTO").has_value();
  // First count for the status line. pending_count_tick stays 0, so the header row refreshes it
  // once more than 1000 ticks have passed.
  state.pending_reports = CountPendingReports();
  ShowWhatsNew(state);

  state.footer_message.clear();
  LoadSavedSession();
  CloudStartWorker();
  StartPresence();
  // The account, cloud, conflict and review hooks are read only when LAUNCHER_RELAY is set; on
  // their own those variables have no effect.
  const bool test_relay = EnvText("LAUNCHER_RELAY").has_value();
  if (test_relay) StartRelayTestHooks(state);
  FetchReviews();
  state.reviews_fetch_tick = SDL_GetTicks64();
  if (test_relay) state.test_review = EnvText("LAUNCHER_TEST_REVIEW");
  state.play_mark_ns = MonotonicNs();
  if (test_pad) {
    state.test_pad_buttons = ParsePadButtons(*test_pad);
    OpenTestPad(state);
  }

  // A negative value means that the user hasn't answered yet.
  state.ask_crash_reports = state.settings.crash_reports < 0;
  // These values equal LauncherState's defaults. Setting them here, after all of start-up, means
  // that the first frame begins with no game running and no quit or restart pending, whatever ran
  // before.
  state.cloud_setting = 1;
  state.first_frame = true;
  state.running = -1;
  state.process = nullptr;
  state.quit = false;
  state.restart = false;
  state.addons_paused = false;

  RunFrameLoop(state);
  ExitSequence(state);
  return 0;
}
