/*
 * Draws the whole launcher window headless, with service calls that note what the window asks for.
 * The closures count calls or store arguments in ScriptedServices and answer from fields the test
 * sets, while some go on to the real functions. They read those fields when called, so a test can
 * change an answer between frames.
 */
#include "launcher/shell/ui/test_support/launcher_frame_fixture.h"

#include <algorithm>

#include "launcher/service/reports.h"
#include "launcher/shell/library/game_end.h"
#include "launcher/shell/ui/launcher_window.h"

// The closures hold this object's address, so it must stay in place and outlive them. Calling this
// again gives new closures over the same counters and lists.
HeaderServices ScriptedServices::Calls() {
  HeaderServices s;
  s.count_pending_reports = [this] {
    ++count_calls;
    return count_real ? CountPendingReports() : pending_reports;
  };
  s.start_update_check = [this](const std::filesystem::path& base) { update_checks.push_back(base); };
  s.start_update_download = [this] { ++downloads; };
  s.install_update = [this](std::string* error) {
    ++installs;
    // The message is written only on failure, so the caller must pass a valid pointer then; on
    // success its text stays as it was.
    if (!install_result) *error = install_error;
    return install_result;
  };
  s.set_auto_send_reports = [this](int value) { auto_send.push_back(value); };
  s.save_settings = [this](const Settings& settings) {
    saved.push_back(settings);
    // The settings are noted in either case; save_real adds the real write.
    if (save_real) SaveSettings(settings);
  };
  s.rescan_addons = [this] { ++rescans; };
  s.game_log_text = [this](const GameEntry& game) {
    ++log_reads;
    return CrashLogText(game);
  };
  s.write_report = [this](const std::string& kind, const std::string& title, const std::filesystem::path& exe,
                          const std::filesystem::path& folder, uint32_t code, const std::string& text,
                          const std::string& log) {
    report_texts.push_back(text);
    report_logs.push_back(log);
    return WriteReport(kind, title, exe, folder, code, text, log);
  };
  s.wake_report_sender = [this] { ++wakes; };
  s.choose_cover_picture = [this](void*) {
    ++cover_dialogs;
    return cover_answer;
  };
  s.undo_update = [this](const std::filesystem::path& base, std::string* error) {
    undos.push_back(base);
    if (!undo_result) *error = undo_error;
    return undo_result;
  };
  return s;
}

LauncherFrame::LauncherFrame(float width, float height) {
  state.games = MakeGameEntries();
  state.base_folder = L"C:\\galvoran";
  state.settings.crash_reports = 1;
  state.first_frame = false;  // a test that wants the first frame sets it
  calls_ = services.Calls();
  // The harness loads the fonts into state, so this must come before the first draw.
  ui_ = std::make_unique<HeadlessUi>(state, width, height);
  ui_->SetFrame([this] { DrawLauncherWindow(state, readouts, calls_); });
}

void LauncherFrame::Frames(int count) {
  for (int i = 0; i < count; ++i) {
    // A first_frame set by a test lasts for one frame here. Frames drawn through ui(), as by Click
    // or Key, do not clear it.
    ui_->Frame();
    state.first_frame = false;
  }
}

float LauncherFrame::Scale() const {
  ui_->MakeCurrent();
  const ImVec2 size = ImGui::GetIO().DisplaySize;
  // The tighter side decides: 1920 x 800 gives the smaller of 1.5 and 1, so 1.
  return std::min(size.x / 1280, size.y / 800);
}
