/*
 * Sets up Dear ImGui for the launcher window and takes it down again. The context comes first,
 * because fonts, style and backends are all stored in it. Font loading fills the two font pointers
 * in the launcher state, which Dear ImGui's font atlas owns, so they are dead once the context is
 * destroyed.
 */
#include "launcher/shell/ui/imgui_setup.h"

#include <imgui.h>
#include <imgui_impl_sdl2.h>
#include <imgui_impl_sdlrenderer2.h>

#include "launcher/shell/folders/first_existing_path.h"
#include "runtime/log/text_convert.h"

namespace {

// The first path that exists wins. Z: is the drive that Wine usually maps to the Unix root, so a
// host's Noto or DejaVu font is taken before arial.ttf or tahoma.ttf.
const std::vector<std::string> kRegularFonts = {
    "C:\\Windows\\Fonts\\segoeui.ttf",
    "Z:\\usr\\share\\fonts\\noto\\NotoSans-Regular.ttf",
    "Z:\\usr\\share\\fonts\\truetype\\dejavu\\DejaVuSans.ttf",
    "Z:\\usr\\share\\fonts\\TTF\\DejaVuSans.ttf",
    "C:\\Windows\\Fonts\\arial.ttf",
    "C:\\Windows\\Fonts\\tahoma.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/TTF/DejaVuSans.ttf",
};

// Searched separately from the regular list, so title and text may come from different font
// families.
const std::vector<std::string> kBoldFonts = {
    "C:\\Windows\\Fonts\\segoeuib.ttf",
    "Z:\\usr\\share\\fonts\\noto\\NotoSans-Bold.ttf",
    "Z:\\usr\\share\\fonts\\truetype\\dejavu\\DejaVuSans-Bold.ttf",
    "Z:\\usr\\share\\fonts\\TTF\\DejaVuSans-Bold.ttf",
    "C:\\Windows\\Fonts\\arialbd.ttf",
    "C:\\Windows\\Fonts\\tahomabd.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
    "/usr/share/fonts/TTF/DejaVuSans-Bold.ttf",
};

// Null when none of the candidates exists; LoadFonts then picks the fallback.
ImFont* LoadFirstFont(const std::vector<std::string>& candidates) {
  std::filesystem::path path = FirstExistingPath(candidates);
  if (path.empty()) return nullptr;
  // Dear ImGui opens the file with a UTF-8 name.
  return ImGui::GetIO().Fonts->AddFontFromFileTTF(WideToUtf8(path.wstring()).c_str());
}

}  // namespace

void CreateImGuiContext(bool no_input) {
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  if (!no_input) {
    io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard | ImGuiConfigFlags_NavEnableGamepad;
  }
}

// The title falls back to the ui font, so that one must be settled first: with segoeui.ttf present
// but no bold file, both pointers name the same font.
void LoadFonts(LauncherState& state) {
  ImGuiIO& io = ImGui::GetIO();
  state.ui_font = LoadFirstFont(kRegularFonts);
  if (!state.ui_font) state.ui_font = io.Fonts->AddFontDefault();
  state.title_font = LoadFirstFont(kBoldFonts);
  if (!state.title_font) state.title_font = state.ui_font;
  io.FontDefault = state.ui_font;
}

void ApplyLauncherStyle() {
  // Overwrites the whole colour table, so it has to come before the launcher's own colours.
  ImGui::StyleColorsDark();
  ImGuiStyle& style = ImGui::GetStyle();
  style.DisabledAlpha = 0.35f;
  style.WindowPadding = ImVec2(16, 14);
  style.FrameRounding = 10;
  ImVec4* c = style.Colors;
  c[ImGuiCol_Button] = c[ImGuiCol_TabSelected] = ImVec4(0.16f, 0.45f, 0.20f, 1.00f);
  c[ImGuiCol_ButtonHovered] = c[ImGuiCol_TabHovered] = ImVec4(0.22f, 0.58f, 0.27f, 1.00f);
  c[ImGuiCol_ButtonActive] = ImVec4(0.12f, 0.36f, 0.16f, 1.00f);
  // The frame around the item focused by keyboard or gamepad; yellow sets it off from the green
  // buttons.
  c[ImGuiCol_NavCursor] = ImVec4(1.00f, 0.82f, 0.24f, 1.00f);
  c[ImGuiCol_PopupBg] = ImVec4(0.09f, 0.10f, 0.12f, 1.00f);
  c[ImGuiCol_TitleBgActive] = ImVec4(0.12f, 0.30f, 0.15f, 1.00f);
  c[ImGuiCol_FrameBg] = ImVec4(0.17f, 0.19f, 0.22f, 1.00f);
  c[ImGuiCol_FrameBgHovered] = c[ImGuiCol_FrameBgActive] = ImVec4(0.21f, 0.24f, 0.28f, 1.00f);
  c[ImGuiCol_Tab] = ImVec4(0.14f, 0.22f, 0.16f, 1.00f);
}

void InitImGuiBackends(SDL_Window* window, SDL_Renderer* renderer) {
  ImGui_ImplSDL2_InitForSDLRenderer(window, renderer);
  // Takes input from every connected gamepad, not just the first; it needs the SDL backend
  // initialised above.
  ImGui_ImplSDL2_SetGamepadMode(ImGui_ImplSDL2_GamepadMode_AutoAll);
  ImGui_ImplSDLRenderer2_Init(renderer);
}

// Goes in reverse order of creation, and must run while the SDL renderer and window still exist.
void ShutDownImGui() {
  ImGui_ImplSDLRenderer2_Shutdown();
  ImGui_ImplSDL2_Shutdown();
  ImGui::DestroyContext();
}
