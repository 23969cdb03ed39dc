/*
 * Runs the launcher's popups once per frame from flags in LauncherState: a raised request is
 * cleared and turned into an open ImGui popup, which its screen's own draw function then fills.
 * The order of the pass matters. The start-up word is applied before the requests are read, and
 * the release notes wait until the crash question has been answered. The question and the notes
 * are drawn here, the other screens by calls into their own code.
 */
#include "launcher/shell/ui/small_popups.h"

#include <imgui.h>

#include "launcher/shell/ui/account_screen.h"
#include "launcher/shell/ui/cloud_screens.h"
#include "launcher/shell/ui/report_screen.h"
#include "launcher/shell/ui/screen_style.h"
#include "launcher/shell/ui/settings_screen.h"

namespace {

using screen::Px;

const char kCrashExplanation[] =
    "When a game crashes, the launcher saves a report: the end of the game's log, the crash code and the "
    "versions. Your user name, PC name and folders are removed from it. If you say yes, reports are sent to the "
    "developers so crashes can be fixed in updates. You can change this in Settings.";

// Pointers to members let a table row name the LauncherState flag to raise and the mode flag to
// set, so a new word needs only a new row.
struct OpenWord {
  const char* word;
  bool LauncherState::*request;
  bool LauncherState::*mode;  // null: no mode to set
  bool mode_value;
};

const OpenWord kOpenWords[] = {
    {"bug", &LauncherState::report_request, nullptr, false},
    {"settings", &LauncherState::settings_request, nullptr, false},
    {"addons", &LauncherState::addons_request, nullptr, false},
    {"signin", &LauncherState::account_request, &LauncherState::sign_up_mode, false},
    {"signup", &LauncherState::account_request, &LauncherState::sign_up_mode, true},
    {"review", &LauncherState::reviews_request, &LauncherState::review_write_mode, true},
};

// Opens the popup of a raised request and clears the request.
bool TakeRequest(bool& request, const char* popup) {
  if (!request) return false;
  // Cleared as the popup opens, so that one request opens it once; left set, it would bring the
  // popup back after the player closed it.
  request = false;
  ImGui::OpenPopup(popup);
  return true;
}

void CrashQuestion(LauncherState& state, const HeaderServices& services) {
  if (!screen::BeginScreenPopup(kCrashPopup, 640, 330)) return;
  ImGui::PushTextWrapPos(0);
  ImGui::TextUnformatted("Send crash reports automatically?");
  ImGui::Spacing();
  screen::ColouredText(screen::kSoftGrey, kCrashExplanation);
  ImGui::PopTextWrapPos();

  screen::ButtonLineAbove(70);
  const ImVec2 size(Px(280), Px(50));
  // True only in the frame the popup appears, so the next widget, the Yes button, gets the focus
  // once and later keyboard moves aren't overruled.
  if (ImGui::IsWindowAppearing()) ImGui::SetKeyboardFocusHere();
  if (ImGui::Button("Yes, send them", size)) state.settings.crash_reports = 1;
  ImGui::SameLine();
  if (ImGui::Button("No, keep them here", size)) state.settings.crash_reports = 0;
  // Zero is an answer too; only a negative value keeps the question open. A value already at 0 or
  // 1 on entry is saved and closes the popup without a click.
  if (state.settings.crash_reports >= 0) {
    services.save_settings(state.settings);
    services.set_auto_send_reports(state.settings.crash_reports);
    ImGui::CloseCurrentPopup();
    // Without this the next frame would ask for the question again.
    state.ask_crash_reports = false;
  }
  ImGui::EndPopup();
}

void WhatsNew(LauncherState& state) {
  // Holds the notes back until the crash question is settled, then lowers the flag as the popup
  // opens, so they come up once.
  if (state.show_whats_new && !state.ask_crash_reports && !ImGui::IsPopupOpen(kWhatsNewPopup)) {
    state.show_whats_new = false;
    ImGui::OpenPopup(kWhatsNewPopup);
  }
  // "Got it" ends 12 units above the bottom, inside the window's padding:
  // without this the popup would scroll by those few pixels.
  if (!screen::BeginScreenPopup(kWhatsNewPopup, 760, 560, ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse)) return;
  ImGui::TextUnformatted("Galvoran was updated. What's new:");
  ImGui::Spacing();
  // A negative height leaves that much room below the child: 70 units for the button line, while
  // long notes scroll inside the child.
  ImGui::BeginChild("notes", ImVec2(0, -Px(70)), ImGuiChildFlags_Borders);
  ImGui::PushTextWrapPos(0);
  for (const ReleaseNotes& notes : state.whats_new) {
    screen::ColouredText(screen::kAmber, "Version " + notes.version);
    for (const std::string& line : notes.bullets) {
      ImGui::Bullet();
      // Printed unformatted, so a percent sign in a note appears as written.
      ImGui::TextUnformatted(line.c_str(), line.c_str() + line.size());
    }
    ImGui::Spacing();
  }
  ImGui::PopTextWrapPos();
  ImGui::EndChild();
  screen::ButtonLineAbove(62);
  if (ImGui::Button("Got it", ImVec2(Px(160), Px(50)))) ImGui::CloseCurrentPopup();
  ImGui::EndPopup();
}

}  // namespace

void ApplyOpenHook(LauncherState& state, const std::string& word) {
  for (const OpenWord& w : kOpenWords) {
    // An exact match, case included: "Settings" isn't "settings" and ends up at the reviews.
    if (word != w.word) continue;
    state.*w.request = true;
    if (w.mode) state.*w.mode = w.mode_value;
    return;
  }
  state.reviews_request = true;
  // Reset as well, so the list form comes up even if write mode was left on.
  state.review_write_mode = false;
}

void DrawLauncherPopups(LauncherState& state, const HeaderServices& services) {
  // Repeated each frame while the question is pending, not taken once like the requests below,
  // since only an answer lowers the flag.
  if (state.ask_crash_reports) screen::OpenIfClosed(kCrashPopup);
  // Has to run before the requests are taken, or the popup would miss the first frame.
  if (state.first_frame && state.open_on_start) ApplyOpenHook(state, *state.open_on_start);
  WhatsNew(state);
  TakeRequest(state.settings_request, kSettingsPopup);
  // The rescan belongs to the opening, not the drawing, so it runs once per request.
  if (TakeRequest(state.addons_request, kAddonsPopup)) services.rescan_addons();
  // The Addons screen draws here.
  TakeRequest(state.report_request, kReportPopup);
  // Drawn after WhatsNew has had its turn, so an answer given here lets the notes open in the next
  // frame.
  CrashQuestion(state, services);
  OpenAccountScreen(state);
  DrawAccountScreen(state);
  DrawCloudScreens(state);
  DrawSettingsScreen(state, services);
  DrawReportScreen(state, services);
  // The reviews refresh and the reviews screen follow.
  TakeRequest(state.reviews_request, kReviewsPopup);
}
