// Dear ImGui for the launcher window: context, fonts, style and backends.
#pragma once
#include "launcher/shell/ui/launcher_state.h"

// No settings file; keyboard and gamepad navigation unless no_input.
void CreateImGuiContext(bool no_input);
// The ui and title fonts, loaded without a fixed size.
void LoadFonts(LauncherState& state);
void ApplyLauncherStyle();
void InitImGuiBackends(SDL_Window* window, SDL_Renderer* renderer);
void ShutDownImGui();
