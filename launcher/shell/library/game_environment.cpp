/*
 * Translates the settings into environment variables for the host, so it has to run before the
 * host is started.
 */
#include "launcher/shell/library/game_environment.h"

#include <windows.h>

void SetGameEnvironment(const Settings& settings, const std::filesystem::path& game_folder,
                        bool under_wine) {
  // A null value deletes the variable, so "off" is passed on as its absence, not as "0".
  SetEnvironmentVariableW(L"VOSK_FULLSCREEN", settings.full_screen ? L"1" : nullptr);
  SetEnvironmentVariableW(L"VOSK_FRAMERATE", settings.frame_rate == 30 ? L"30" : nullptr);
  const wchar_t* vsync = settings.vsync == 1 ? L"on" : settings.vsync == 2 ? L"adaptive" : nullptr;
  SetEnvironmentVariableW(L"VOSK_VSYNC", vsync);
  if (under_wine) {
    SetEnvironmentVariableW(L"VKD3D_DEBUG", L"warn");
    SetEnvironmentVariableW(L"VKD3D_LOG_FILE", (game_folder / L"vkd3d.log").c_str());
  }
}
