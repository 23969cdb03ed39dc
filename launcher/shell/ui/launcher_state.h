// What main keeps between start-up, the frame loop and exit. The screens
// read and set its flags.
#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "launcher/shell/library/game_entry.h"
#include "launcher/shell/settings/settings.h"
#include "launcher/shell/library/whats_new.h"

struct SDL_Window;
struct SDL_Renderer;
struct _SDL_Joystick;
struct ImFont;

struct LauncherState {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  std::filesystem::path base_folder;

  std::array<GameEntry, kGameCount> games;
  Settings settings;

  ImFont* ui_font = nullptr;
  ImFont* title_font = nullptr;
  float title_right = 0;  // right edge of the drawn title, for the header row

  std::vector<ReleaseNotes> whats_new;  // the notes "What's new" shows
  bool show_whats_new = false;          // set at start when there are notes; cleared when it opens
  int pending_reports = 0;
  uint64_t pending_count_tick = 0;      // SDL ticks of the last refresh of pending_reports
  uint64_t reviews_fetch_tick = 0;
  bool ask_crash_reports = false;       // "Crash reports" is asked until answered

  // Screen requests: a button or the start-up hook sets one; the frame opens
  // the screen's popup and clears it in the same frame.
  bool settings_request = false;
  bool addons_request = false;
  bool report_request = false;
  bool reviews_request = false;
  bool account_request = false;
  bool sign_up_mode = false;       // the account screen shows the sign-up form
  bool review_write_mode = false;  // the reviews screen shows the review form
  bool return_to_reviews = false;  // reopen the reviews after a sign-in
  bool account_delete_mode = false;  // the account screen asks for the password to delete it
  // The problem report being written: its text, the game it is about and
  // whether the end of that game's log goes with it; kept between openings.
  std::array<char, 4000> report_text{};
  int report_game = 0;
  bool report_add_log = true;

  // The periodic update check counts from the header row's first frame.
  bool update_check_started = false;
  uint64_t update_check_tick = 0;
  // The update state for which the LAUNCHER_UPDATE_AUTO hook last pressed
  // the update button: it presses once per state reached, not every frame.
  int update_auto_pressed = 0;
  std::optional<std::string> open_on_start;  // LAUNCHER_OPEN

  // Test hooks (absent when their variable is unset).
  bool no_input = false;
  bool auto_play = false;
  std::optional<std::string> fake_exit;
  bool fake_exit_taken = false;  // the fake end happens once, even while the window stays minimised
  bool update_auto = false;
  std::optional<std::string> test_cloud;
  std::optional<std::string> test_conflict;
  std::optional<std::string> test_review;
  std::optional<std::string> test_cover;  // LAUNCHER_COVER: "<game_id>=<picture path>"
  bool restore_auto = false;              // LAUNCHER_RESTORE_AUTO
  _SDL_Joystick* test_pad = nullptr;
  std::vector<int> test_pad_buttons;

  // The running game.
  void* process = nullptr;  // process handle, null when no game runs
  int running = -1;
  uint64_t play_mark_ns = 0;

  std::string account_name;
  bool account_owner = false;
  int cloud_setting = 1;
  bool addons_paused = false;

  bool quit = false;
  bool restart = false;
  std::string footer_message;
  bool first_frame = true;
};
