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

  std::vector<ReleaseNotes> whats_new;  // non-empty opens the "What's new" popup
  int pending_reports = 0;
  uint64_t reviews_fetch_tick = 0;
  bool ask_crash_reports = false;

  // Test hooks (absent when their variable is unset).
  bool no_input = false;
  bool auto_play = false;
  std::optional<std::string> fake_exit;
  bool fake_exit_taken = false;  // the fake end happens once, even while the window stays minimised
  bool update_auto = false;
  std::optional<std::string> test_cloud;
  std::optional<std::string> test_conflict;
  std::optional<std::string> test_review;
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
