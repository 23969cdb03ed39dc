/*
 * Hosts one screen's draw function in an undecorated window that fills the display and is built
 * anew each frame.
 */
#include "launcher/shell/ui/test_support/screen_alone.h"

#include <utility>

ScreenAlone::ScreenAlone(std::function<void(LauncherState&)> draw) {
  state.games = MakeGameEntries();
  ui_ = std::make_unique<HeadlessUi>(state, 1280, 800);
  ui_->SetFrame([this, draw = std::move(draw)] {
    // Set in each frame so that the 22 pixel font keeps its size.
    ImGui::GetStyle().FontScaleMain = 1.0f;
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
    ImGui::Begin("##launcher", nullptr, ImGuiWindowFlags_NoDecoration);
    ImGui::PushFont(state.ui_font, 22.0f);
    draw(state);
    ImGui::PopFont();
    ImGui::End();
  });
}
