// The environment a game host is started with. The variables are set in the
// launcher's own environment, which the host inherits; both host programs
// read the same names.
#pragma once
#include <filesystem>

#include "launcher/shell/settings/settings.h"

// VOSK_FULLSCREEN, VOSK_FRAMERATE and VOSK_VSYNC set from the settings or
// removed (every start, so a value the launcher itself was started with
// never reaches the game). Under Wine also VKD3D_DEBUG=warn and
// VKD3D_LOG_FILE = vkd3d.log in the game folder; otherwise those two are
// left as they are.
void SetGameEnvironment(const Settings& settings, const std::filesystem::path& game_folder,
                        bool under_wine);
