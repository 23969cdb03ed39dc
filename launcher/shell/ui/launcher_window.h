// One frame of the launcher window: background, title, cards, header row,
// popups and the footer line, laid out in design units of 1280 x 800.
#pragma once
#include "launcher/shell/ui/header_readouts.h"
#include "launcher/shell/ui/launcher_state.h"

// Builds the frame's widgets between ImGui::NewFrame and ImGui::Render,
// from this frame's copy of the services' state.
void DrawLauncherWindow(LauncherState& state, const HeaderReadouts& readouts, const HeaderServices& services);

// The window's native handle as an owner of system dialogs; null when SDL
// can't give it.
void* NativeWindow(SDL_Window* window);
