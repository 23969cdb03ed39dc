// The Addons manager: extra data for game A made from other discs the user
// owns. Every call returns at once. The read-outs and switching are those of
// state/addons_state.h.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "launcher/addons/discs/identify_disc.h"
#include "launcher/addons/state/addons_state.h"

namespace addons {

void Start(const std::filesystem::path& base_folder, const std::filesystem::path& game_folder);
void Stop();
void SetGameDir(const std::filesystem::path& game_folder);
void SetPaused(bool paused);
void Rescan();
void UseIso(const std::filesystem::path& image);

}  // namespace addons
