/*
 * Draws the settings popup in immediate mode: widgets edit the shared LauncherState directly, and
 * the section that saw a change hands the whole settings to the save service in the same frame.
 * Cover changes work on picture files under the base folder and then reload the textures. A cover
 * change or an undo that fails leaves its reason in the footer message. A successful undo only
 * raises the quit and restart flags and closes the popup.
 */
#include "launcher/shell/ui/settings_screen.h"

#include <imgui.h>

#include <cstdio>
#include <system_error>

#include "launcher/service/update/self_update.h"
#include "launcher/shell/folders/data_folders.h"
#include "launcher/shell/library/launcher_version.h"
#include "launcher/shell/ui/cover_pictures.h"
#include "launcher/shell/ui/cover_textures.h"
#include "launcher/shell/ui/launcher_window.h"
#include "launcher/shell/ui/screen_style.h"
#include "launcher/shell/ui/small_popups.h"
#include "runtime/log/text_convert.h"

namespace {

namespace fs = std::filesystem;
using screen::Px;

// Column offsets in unscaled units; Px turns them into pixels where they are used.
constexpr float kRadioColumn = 160;
constexpr float kCoverButtons = 250;

struct Choice {
  const char* label;
  int value;
};

const Choice kFrameRates[] = {{"60 fps", 60}, {"30 fps, as on the Xbox 360", 30}};
const Choice kVsyncModes[] = {{"Off", 0}, {"On", 1}, {"Adaptive", 2}};

// A labelled row of radio buttons from the radio column; true when one was chosen.
bool RadioRow(const char* label, const Choice* choices, size_t count, int& value) {
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted(label);
  bool changed = false;
  for (size_t i = 0; i < count; ++i) {
    // Only the first button jumps to the fixed column and the rest follow their neighbour, so rows
    // with labels of different lengths still line up.
    if (i == 0)
      ImGui::SameLine(Px(kRadioColumn));
    else
      ImGui::SameLine();
    // The |= keeps the result of an earlier button, and it doesn't short-circuit, so the remaining
    // buttons are still drawn after one reports a click.
    changed |= ImGui::RadioButton(choices[i].label, &value, choices[i].value);
  }
  return changed;
}

// The order of the tests is the priority: 30 fps with vsync 1 gives the 30 fps hint, while 60 fps
// with vsync 1 gives the VSync one.
const char* GraphicsHint(const Settings& s) {
  if (s.frame_rate == 30)
    return "30 fps: games run at half the frame rate (menus stay at 60), so a slow PC or a Steam Deck keeps up.";
  if (s.vsync == 1) return "VSync on: no tearing; a late frame waits for the next screen refresh.";
  if (s.vsync == 2) return "Adaptive: no tearing while the game keeps up; when it can't, frames are shown at once.";
  return "Slow PC or Steam Deck? Try 30 fps, with VSync on.";
}

void Graphics(LauncherState& state, const HeaderServices& services) {
  Settings& s = state.settings;
  ImGui::TextUnformatted("Graphics");
  bool changed = ImGui::Checkbox("Play in full screen", &s.full_screen);
  ImGui::SameLine();
  screen::ColouredText(screen::kGrey, "(Alt+Enter switches while playing)");
  changed |= RadioRow("Frame rate", kFrameRates, std::size(kFrameRates), s.frame_rate);
  changed |= RadioRow("VSync", kVsyncModes, std::size(kVsyncModes), s.vsync);
  // One save covers all three controls, and a frame without a change writes nothing.
  if (changed) services.save_settings(s);
  ImGui::PushTextWrapPos(0);
  screen::ColouredText(screen::kGrey, GraphicsHint(s));
  ImGui::PopTextWrapPos();
}

// The picture the LAUNCHER_COVER hook names for this game: "<game_id>=<path>",
// in the launcher's first frame only.
fs::path HookedCover(const LauncherState& state, const std::string& game_id) {
  if (!state.first_frame || !state.test_cover) return {};
  const std::string prefix = game_id + "=";
  // The prefix includes the equals sign, so an id that is merely the start of another doesn't
  // match: for "ab=x.png" the id "a" looks for "a=" and is turned down.
  if (state.test_cover->compare(0, prefix.size(), prefix) != 0) return {};
  return fs::path(Utf8ToWide(state.test_cover->substr(prefix.size())));
}

// The error_code overload makes a failed lookup count as absent instead of throwing in the middle
// of a frame.
bool FileExists(const fs::path& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

void Covers(LauncherState& state, const HeaderServices& services) {
  ImGui::TextUnformatted("Covers");
  const ImVec2 size(Px(160), Px(40));
  for (const GameEntry& game : state.games) {
    // The button labels repeat in each row, so the game id on the ID stack keeps their ImGui IDs
    // apart.
    ImGui::PushID(game.game_id.c_str());
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(game.title.c_str());
    ImGui::SameLine(Px(kCoverButtons));
    fs::path chosen;
    if (ImGui::Button("Change...", size)) chosen = services.choose_cover_picture(NativeWindow(state.window));
    // An empty path means nothing was picked; the hook is asked next, and if it has no answer
    // either, the cover is left alone.
    if (chosen.empty()) chosen = HookedCover(state, game.game_id);
    if (!chosen.empty()) {
      std::string error;
      if (SetCover(state.base_folder, game.game_id, chosen, &error))
        LoadCoverTextures(state.games, state.base_folder, state.renderer);
      else
        state.footer_message = error;
    }
    ImGui::SameLine();
    const fs::path custom = CustomCoverPath(state.base_folder, game.game_id);
    // The file is looked up after the Change button was handled, so a cover set just above enables
    // this button in the same frame.
    ImGui::BeginDisabled(!FileExists(custom));
    if (ImGui::Button("Standard", size)) {
      std::error_code ec;
      fs::remove(custom, ec);
      LoadCoverTextures(state.games, state.base_folder, state.renderer);
    }
    ImGui::EndDisabled();
    ImGui::PopID();
  }
}

void Reports(LauncherState& state, const HeaderServices& services) {
  // A negative value, the unanswered state of the crash question, shows as an unticked box; a
  // click then stores 1 or 0.
  bool send = state.settings.crash_reports == 1;
  if (ImGui::Checkbox("Send crash reports automatically", &send)) {
    state.settings.crash_reports = send ? 1 : 0;
    services.save_settings(state.settings);
    services.set_auto_send_reports(state.settings.crash_reports);
  }
  ImGui::Spacing();
  ImGui::PushTextWrapPos(0);
  screen::ColouredText(screen::kGrey, "Reports are kept in " + WideToAnsi((DataFolder() / L"reports").wstring()));
  screen::ColouredText(screen::kGrey, "Version " + ReadVersion(state.base_folder) + " (launcher " +
                                          kLauncherVersion + ")");
  ImGui::PopTextWrapPos();
}

void UndoButton(LauncherState& state, const HeaderServices& services) {
  if (!HasBackup(state.base_folder)) return;
  ImGui::Spacing();
  const bool game_runs = state.process != nullptr;
  ImGui::BeginDisabled(game_runs);
  bool pressed = ImGui::Button("Go back to the version before the last update", ImVec2(-FLT_MIN, Px(44)));
  ImGui::EndDisabled();
  // The running game is tested again because BeginDisabled only blocks the button, not
  // restore_auto.
  pressed |= state.restore_auto && !game_runs;
  if (!pressed) return;
  std::string error;
  if (services.undo_update(state.base_folder, &error)) {
    state.quit = true;
    state.restart = true;
  } else {
    state.footer_message = error;
  }
  // Closing after a failure too ends the attempt: with restore_auto still set, an open popup would
  // run the undo again in the next frame.
  ImGui::CloseCurrentPopup();
}

}  // namespace

void DrawSettingsScreen(LauncherState& state, const HeaderServices& services) {
  // A closed popup returns here without EndPopup; once past this line, the EndPopup at the bottom
  // has to run.
  if (!screen::BeginScreenPopup(kSettingsPopup, 680, 690)) return;
  Graphics(state, services);
  ImGui::Spacing();
  ImGui::Separator();
  ImGui::Spacing();
  Covers(state, services);
  ImGui::Spacing();
  ImGui::Separator();
  ImGui::Spacing();
  Reports(state, services);
  UndoButton(state, services);
  screen::ButtonLineAbove(70);
  if (ImGui::Button("Close", ImVec2(Px(160), Px(50)))) ImGui::CloseCurrentPopup();
  ImGui::EndPopup();
}
