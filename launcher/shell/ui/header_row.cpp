/*
 * Draws the status line and the button row at the top of the window, and runs two timed jobs along
 * the way: counting unsent reports and looking for updates. Everything shown comes from the
 * readouts and the launcher state, and work goes out through the services. Most buttons just set a
 * request flag in the state, to be acted on elsewhere. The timers compare the frame's ticks with
 * the tick of the last run.
 */
#include "launcher/shell/ui/header_row.h"

#include <algorithm>
#include <cstdio>

#include <imgui.h>

#include "launcher/shell/ui/screen_style.h"
#include "launcher/shell/ui/small_popups.h"

namespace {

using screen::Px;

// The count is kept between runs instead of being taken anew for every frame.
constexpr uint64_t kPendingCountPeriodMs = 1001;
constexpr uint64_t kUpdateCheckPeriodMs = 1800001;

const ImVec4 kOffline(0.95f, 0.4f, 0.35f, 1.0f);
const ImVec4 kChecking(0.8f, 0.75f, 0.4f, 1.0f);

bool IsOffer(UpdateState s) { return s == UpdateState::Available || s == UpdateState::Ready; }

void StatusLine(const LauncherState& state, const HeaderReadouts& r) {
  ImGui::PushFont(state.ui_font, 19.0f);
  ImGui::SetCursorPos(ImVec2(Px(58), Px(86)));
  const ImVec4 colour = r.relay_reachable == 1 ? screen::kGreen : r.relay_reachable == 0 ? kOffline : kChecking;
  const char* word = r.relay_reachable == 1   ? "Online"
                     : r.relay_reachable == 0 ? "Offline"
                                              : "Checking connection...";
  const ImVec2 at = ImGui::GetCursorScreenPos();
  ImGui::GetWindowDrawList()->AddCircleFilled(ImVec2(at.x + Px(6), at.y + Px(12)), Px(6),
                                              ImGui::GetColorU32(colour));
  ImGui::SetCursorPos(ImVec2(Px(78), Px(86)));
  screen::ColouredText(colour, word);

  if (!r.update_message.empty()) {
    std::string text = r.update_message;
    if (r.update_state == UpdateState::Downloading) {
      // The cast cuts off the fraction, so 0.999 shows 99% and 100% appears only when the progress
      // reaches 1.
      text += " " + std::to_string(static_cast<int>(r.update_progress * 100)) + "%";
    }
    ImGui::SameLine(0, Px(18));
    screen::ColouredText(IsOffer(r.update_state) ? screen::kAmber : screen::kGrey, text);
  }
  if (!r.cloud_status.empty()) {
    ImGui::SameLine(0, Px(18));
    screen::ColouredText(r.cloud_problem ? screen::kAmber : screen::kGrey, r.cloud_status);
  }
  if (state.pending_reports > 0) {
    char text[64];
    // One report gives "1 report waiting to be sent", two give "2 reports waiting to be sent".
    std::snprintf(text, sizeof text, "%zu report%s waiting to be sent", static_cast<size_t>(state.pending_reports),
                  state.pending_reports == 1 ? "" : "s");
    ImGui::SameLine(0, Px(18));
    screen::ColouredText(screen::kGrey, text);
  }
  ImGui::PopFont();
}

void Tooltip(const std::string& text) {
  // Tests the last item, so it must be called directly after the button it explains. Disabled
  // buttons count too, as the Update button has to say why it can't be pressed.
  if (!ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) return;
  ImGui::BeginTooltip();
  // Printed as plain text, so a percent sign in a message or a name is not taken as a format.
  ImGui::TextUnformatted(text.c_str(), text.c_str() + text.size());
  ImGui::EndTooltip();
}

// Lays buttons out from the right edge leftwards.
class RightToLeft {
 public:
  RightToLeft(float right, float gap) : right_(right), gap_(gap) {}
  bool Button(const std::string& label, float width) {
    // Each button ends where the previous one, less the gap, began: with the edge at 1000, a gap
    // of 12 and a width of 100, it starts at 900 and the next must end at 888.
    const float x = right_ - width;
    right_ = x - gap_;
    ImGui::SetCursorPos(ImVec2(x, Px(40)));
    return ImGui::Button(label.c_str(), ImVec2(width, Px(44)));
  }

 private:
  float right_;
  float gap_;
};

void UpdateButton(LauncherState& state, const HeaderReadouts& r, const HeaderServices& services, RightToLeft& row,
                  float f) {
  const UpdateState st = r.update_state;
  const bool game_running = state.process != nullptr;
  const bool enabled = IsOffer(st) && !game_running;
  // ImGui takes the id from ### onwards, so the button stays the same item while its label
  // changes.
  const char* label = st == UpdateState::Downloading ? "Downloading...###update"
                      : st == UpdateState::Ready     ? "Restart to update###update"
                                                     : "Update###update";
  ImGui::BeginDisabled(!enabled);
  bool pressed = row.Button(label, Px(st == UpdateState::Ready ? 200 : 140) * f);
  ImGui::EndDisabled();
  Tooltip(game_running ? std::string("Close the game first.") : r.update_message);
  // The test hook presses the button once in each state it is enabled in:
  // a failing install must not run again every frame.
  if (enabled && state.update_auto && state.update_auto_pressed != static_cast<int>(st)) {
    state.update_auto_pressed = static_cast<int>(st);
    pressed = true;
  }
  if (!pressed || !enabled) return;
  if (st == UpdateState::Available) {
    services.start_update_download();
    return;
  }
  std::string error;
  if (services.install_update(&error)) {
    // The frame loop finishes this frame and then returns, with restart still set for its caller.
    // After a failed install the launcher carries on and shows the reason.
    state.quit = true;
    state.restart = true;
  } else {
    state.footer_message = "The update couldn't be installed: " + error;
  }
}

void AccountButtons(LauncherState& state, const HeaderReadouts& r, RightToLeft& row, float f) {
  if (r.signed_in) {
    const float text = ImGui::CalcTextSize(r.username.c_str(), r.username.c_str() + r.username.size()).x;
    // The suffix is hidden but counts in the id, so a user named Quit doesn't clash with the Quit
    // button. At scale 1 and no shrinking, a name 100 wide gives 128, and one 50 wide gets the
    // minimum of 110.
    if (row.Button(r.username + "##account", std::max(text / screen::Scale() + 28, 110.0f) * f * screen::Scale())) {
      state.account_request = true;
    }
    Tooltip("Your account");
    return;
  }
  if (row.Button("Sign up", Px(110))) {
    state.account_request = true;
    state.sign_up_mode = true;
  }
  if (row.Button("Sign in", Px(110))) {
    state.account_request = true;
    state.sign_up_mode = false;
  }
}

void ButtonRow(LauncherState& state, const HeaderReadouts& r, const HeaderServices& services) {
  const float width = ImGui::GetWindowWidth();
  const float f = ButtonRowShrink(width, state.title_right);
  RightToLeft row(width - Px(56), Px(12) * f);
  // The calls run from right to left, so Quit is the rightmost button.
  if (row.Button("Quit", Px(100) * f)) state.quit = true;
  if (row.Button("Settings", Px(120) * f)) state.settings_request = true;
  if (row.Button("Report bug", Px(140) * f)) {
    state.report_request = true;
    // Empties the text, so a new report doesn't open with what was typed for an earlier one.
    state.report_text[0] = '\0';
  }
  if (row.Button("Reviews", Px(120) * f)) state.reviews_request = true;
  if (row.Button("Addons", Px(120) * f)) state.addons_request = true;
  UpdateButton(state, r, services, row, f);
  AccountButtons(state, r, row, f);
}

void PeriodicUpdateCheck(LauncherState& state, const HeaderReadouts& r, const HeaderServices& services) {
  const bool idle = r.update_state == UpdateState::Current || r.update_state == UpdateState::Failed;
  // A check that comes due while the relay can't be reached leaves the tick alone, so it starts on
  // the first frame with a connection. A failed update counts as idle and is tried again after the
  // period.
  if (!idle || r.ticks - state.update_check_tick < kUpdateCheckPeriodMs || r.relay_reachable != 1) return;
  state.update_check_tick = r.ticks;
  services.start_update_check(state.base_folder);
}

}  // namespace

// A window 1280 wide with a title ending at 300 leaves 900 and gives about 0.85. The factor stays
// at 1 from 1060 of free room upwards and doesn't fall below 0.72, which keeps labels readable.
float ButtonRowShrink(float window_width, float title_right) {
  // The row's full width is 1060; the window's edge (56) and the space
  // after the title (24) stay free.
  return std::clamp((window_width - 56 - title_right - 24) / 1060, 0.72f, 1.0f);
}

void DrawHeaderRow(LauncherState& state, const HeaderReadouts& readouts, const HeaderServices& services) {
  if (!state.update_check_started) {
    state.update_check_started = true;
    state.update_check_tick = readouts.ticks;
  }
  if (readouts.ticks - state.pending_count_tick >= kPendingCountPeriodMs) {
    // Counted before the status line is drawn, so the new number shows in this frame.
    state.pending_reports = services.count_pending_reports();
    state.pending_count_tick = readouts.ticks;
  }
  StatusLine(state, readouts);
  ImGui::PushFont(state.ui_font, 22.0f);
  ButtonRow(state, readouts, services);
  PeriodicUpdateCheck(state, readouts, services);
  DrawLauncherPopups(state, services);
}
