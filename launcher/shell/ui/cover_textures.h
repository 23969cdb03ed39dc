// The cover textures of both cards, made on the renderer.
#pragma once
#include <filesystem>

#include "launcher/shell/ui/launcher_state.h"

void LoadCoverTextures(std::array<GameEntry, kGameCount>& games,
                       const std::filesystem::path& base_folder, SDL_Renderer* renderer);
