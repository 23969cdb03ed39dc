/*
 * Gives the launcher's screens a shared way to place a centred, fixed popup and its button line,
 * to shrink text to a width and to draw it in colour, with layout lengths scaled by the style's
 * main font scale.
 */
#include "launcher/shell/ui/screen_style.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>

namespace screen {

float Scale() { return ImGui::GetStyle().FontScaleMain; }

void OpenIfClosed(const char* name) {
  if (!ImGui::IsPopupOpen(name)) ImGui::OpenPopup(name);
}

bool BeginScreenPopup(const char* name, float width, float height, ImGuiWindowFlags more_flags) {
  const ImGuiIO& io = ImGui::GetIO();
  // The 0.5 pivot puts the window's middle, not its corner, on the display's centre.
  ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x * 0.5f, io.DisplaySize.y * 0.5f), ImGuiCond_Always,
                          ImVec2(0.5f, 0.5f));
  ImGui::SetNextWindowSize(ImVec2(Px(width), Px(height)), ImGuiCond_Always);
  return ImGui::BeginPopupModal(name, nullptr,
                                ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                                    ImGuiWindowFlags_NoSavedSettings | more_flags);
}

void ButtonLineAbove(float units_above_bottom) {
  ImGui::SetCursorPosY(ImGui::GetWindowHeight() - Px(units_above_bottom));
}

float FittingFontSize(ImFont* font, float size, float width, const std::string& text) {
  const auto wide = [&](float at) { return font->CalcTextSizeA(at, FLT_MAX, 0, text.c_str()).x; };
  float w = wide(size);
  // Text widths grow about in proportion to the size; glyph rounding can
  // leave a first guess a little too wide.
  for (int step = 0; w > width && size > 1 && step < 16; ++step) {
    // The factor is capped at 0.99 so that each step shrinks the size. At size 20, a text 200 wide
    // for a width of 150 goes to 20 * 0.75 = 15.
    size = std::max(1.0f, size * std::min(width / w, 0.99f));
    w = wide(size);
  }
  return size;
}

void ColouredText(const ImVec4& colour, const std::string& text) {
  ImGui::PushStyleColor(ImGuiCol_Text, colour);
  ImGui::TextUnformatted(text.c_str(), text.c_str() + text.size());
  ImGui::PopStyleColor();
}

}  // namespace screen
