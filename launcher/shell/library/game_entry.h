// The launcher's two game records: game A (index 0) and game B (index 1).
#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

struct SDL_Texture;

// A colour packed the way Dear ImGui packs ImU32 (red in the low byte).
constexpr uint32_t PackColour(unsigned r, unsigned g, unsigned b, unsigned a = 255) {
  return (uint32_t{a} << 24) | (uint32_t{b} << 16) | (uint32_t{g} << 8) | uint32_t{r};
}

struct GameEntry {
  // Constants, set at start.
  std::string title;
  std::string subtitle;
  std::string host_exe;
  std::string host_log;
  uint32_t color_top = 0;
  uint32_t color_bottom = 0;
  uint32_t color_stripe = 0;
  std::string game_id;
  std::string dev_folder;  // third candidate folder name of the game folder search
  bool host_beside_launcher = false;
  // Filled by the game folder search and the frame loop.
  SDL_Texture* cover = nullptr;
  std::filesystem::path exe_path;
  std::filesystem::path game_folder;  // holds "game" and "code"; the host's working folder
  std::string status;
  bool not_ready = false;
  bool needs_iso = false;
  bool needs_build = false;
};

constexpr int kGameCount = 2;

// Both records with their constants, game A first.
std::array<GameEntry, kGameCount> MakeGameEntries();
