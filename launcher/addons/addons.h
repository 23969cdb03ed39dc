// The Addons manager: extra data for game A made from other discs the user
// owns. Every call returns at once.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace addons {

struct Disc {
  std::string title;
  std::string platform;
  bool made = false;
  bool busy = false;
  float progress = 0;
  std::string message;
};

struct AdditionState {
  std::string title;
  std::string description;
  int kind = 0;  // index of the disc it is made from
  bool made = false;
  bool on = false;
};

void Start(const std::filesystem::path& base_folder, const std::filesystem::path& game_folder);
void Stop();
void SetGameDir(const std::filesystem::path& game_folder);
void SetPaused(bool paused);
void Rescan();
void UseIso(const std::filesystem::path& image);
bool IsAddonsDisc(const std::filesystem::path& image);
std::vector<Disc> Discs();
std::vector<AdditionState> ListAdditions();
void SwitchAddition(int row, bool on);
std::string Message();

}  // namespace addons
