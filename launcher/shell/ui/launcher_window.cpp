/*
 * Fills the display with a single ImGui window each frame, painting from back to front: gradient,
 * title, cards, header row, footer line. Positions are written in design units and multiplied by
 * one scale factor worked out from the display size. The order of calls matters, because the title
 * leaves its right edge in the shared state before the header row is drawn, and the header row
 * leaves a font pushed that the footer uses and pops.
 */
#include "launcher/shell/ui/launcher_window.h"

#include <algorithm>

#include <SDL_syswm.h>
#include <imgui.h>

#include "launcher/shell/import/disc_watcher.h"
#include "launcher/shell/ui/game_cards.h"
#include "launcher/shell/ui/header_row.h"

namespace {

constexpr float kDesignWidth = 1280;
constexpr float kDesignHeight = 800;

const char kFooterHint[] =
    "A / Enter: play    D-pad / arrows: choose    Uses your own game files; none ship with it.";

}  // namespace

void* NativeWindow(SDL_Window* window) {
  SDL_SysWMinfo info;
  // SDL_GetWindowWMInfo looks at the version field, so it has to be filled in before the call.
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info)) return nullptr;
  return info.info.win.window;
}

void DrawLauncherWindow(LauncherState& state, const HeaderReadouts& readouts, const HeaderServices& services) {
  ImGuiIO& io = ImGui::GetIO();
  // The smaller ratio keeps the whole design on the display whatever its shape: 1920 x 800 gives
  // min(1.5, 1.0) = 1.0.
  const float s = std::min(io.DisplaySize.x / kDesignWidth, io.DisplaySize.y / kDesignHeight);
  ImGui::GetStyle().FontScaleMain = s;

  ImGui::SetNextWindowPos(ImVec2(0, 0));
  ImGui::SetNextWindowSize(io.DisplaySize);
  ImGui::Begin("##launcher", nullptr,
               ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                   ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoCollapse |
                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus);

  ImDrawList* draw = ImGui::GetWindowDrawList();
  const ImVec2 top_left = ImGui::GetWindowPos();
  const ImVec2 bottom_right(top_left.x + ImGui::GetWindowSize().x, top_left.y + ImGui::GetWindowSize().y);
  const ImU32 upper = IM_COL32(16, 20, 24, 255);
  const ImU32 lower = IM_COL32(8, 10, 12, 255);
  draw->AddRectFilledMultiColor(top_left, bottom_right, upper, upper, lower, lower);

  ImGui::PushFont(state.title_font, 40.0f);
  ImGui::SetCursorPos(ImVec2(56 * s, 34 * s));
  ImGui::TextUnformatted("Galvoran");
  state.title_right = ImGui::GetItemRectMax().x;
  ImGui::PopFont();

  DrawGameCards(state);
  DrawHeaderRow(state, readouts, services);

  // Footer line, in the header row's font.
  const ImVec2 size = ImGui::GetWindowSize();
  ImGui::SetCursorPos(ImVec2(56 * s, size.y - 44 * s));
  // An import message outranks the footer message, and the hint shows only when both are empty.
  // Each branch pushes one colour, matching the single pop after them.
  const std::string import_message = GetImportMessage();
  if (!import_message.empty()) {
    ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(1.00f, 0.82f, 0.24f, 1.0f));
    ImGui::TextUnformatted(import_message.c_str());
  } else if (!state.footer_message.empty()) {
    ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(0.35f, 0.85f, 0.40f, 1.0f));
    ImGui::TextUnformatted(state.footer_message.c_str());
  } else {
    ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(0.50f, 0.53f, 0.56f, 1.0f));
    ImGui::TextUnformatted(kFooterHint);
  }
  ImGui::PopStyleColor();
  ImGui::PopFont();  // pushed by the header row

  ImGui::End();
}
