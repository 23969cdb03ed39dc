/*
 * Draws the bug-report popup and turns its contents into a saved report. The chosen game, the text
 * and the log flag live in the launcher state, so they outlast the popup. Pressing send gathers
 * them, has the services write the report, and only after the file is found on disk recounts the
 * pending reports and wakes the sender; a failure keeps the popup open with a footer message.
 */
#include "launcher/shell/ui/report_screen.h"

#include <imgui.h>

#include <system_error>

#include "launcher/shell/ui/on_screen_keyboard.h"
#include "launcher/shell/ui/screen_style.h"
#include "launcher/shell/ui/small_popups.h"

namespace {

using screen::Px;

const char kPrivacyNote[] =
    "Your user name, PC name and folders are removed. The report is sent to the developers, now or the next time "
    "you are online.";

// True when the report was saved.
bool SendReport(LauncherState& state, const HeaderServices& services) {
  // The index is used unchecked; DrawReportScreen brings it into range before this can run.
  const GameEntry& game = state.games[state.report_game];
  const std::string text(state.report_text.data());
  const std::string log = state.report_add_log ? services.game_log_text(game) : std::string();
  const std::filesystem::path report =
      services.write_report("bug", game.title, game.exe_path, game.game_folder, 0, text, log);
  // The writer names a path also when nothing could be written: only a
  // report that is there is thanked for, and the text stays for another try.
  std::error_code ec;
  // The error_code overload turns a failed lookup into false instead of an exception.
  if (report.empty() || !std::filesystem::is_regular_file(report, ec)) {
    state.footer_message = "The bug report couldn't be saved. Is the drive full?";
    return false;
  }
  state.pending_reports = services.count_pending_reports();
  services.wake_report_sender();
  state.footer_message = "Thanks, your bug report was saved and will be sent.";
  return true;
}

}  // namespace

void DrawReportScreen(LauncherState& state, const HeaderServices& services) {
  if (!screen::BeginScreenPopup(kReportPopup, 760, 560)) return;
  if (state.report_game < 0 || state.report_game >= kGameCount) state.report_game = 0;
  for (int i = 0; i < kGameCount; ++i) {
    if (i > 0) ImGui::SameLine();
    ImGui::RadioButton(state.games[i].title.c_str(), &state.report_game, i);
  }
  ImGui::TextUnformatted("What happened, and what were you doing?");
  // Focuses the next item, the text box, in the popup's first frame only.
  if (ImGui::IsWindowAppearing()) ImGui::SetKeyboardFocusHere();
  TextBox("What happened", state.report_text.data(), state.report_text.size(), ImVec2(0, Px(265)));
  ImGui::Checkbox("Add the end of the game's last log", &state.report_add_log);
  ImGui::PushTextWrapPos(0);
  screen::ColouredText(screen::kGrey, kPrivacyNote);
  ImGui::PopTextWrapPos();

  screen::ButtonLineAbove(70);
  ImGui::BeginDisabled(state.report_text[0] == '\0');
  const bool send = ImGui::Button("Send report", ImVec2(Px(200), Px(50)));
  ImGui::EndDisabled();
  ImGui::SameLine();
  if (ImGui::Button("Cancel", ImVec2(Px(160), Px(50)))) ImGui::CloseCurrentPopup();
  // Sending waits until both buttons are drawn, so the layout is the same in the frame of the
  // press.
  if (send && SendReport(state, services)) ImGui::CloseCurrentPopup();
  ImGui::EndPopup();
}
