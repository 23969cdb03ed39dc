#include "launcher/shell/ui/header_row.h"

#include <imgui.h>

// The header row is not built yet; only its font, which the footer line uses.
void DrawHeaderRow(LauncherState& state) { ImGui::PushFont(state.ui_font, 22.0f); }
