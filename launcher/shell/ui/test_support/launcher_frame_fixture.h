// The launcher's whole frame drawn headless from scripted service read-outs,
// with scripted services that count their calls.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "launcher/shell/ui/header_readouts.h"
#include "launcher/shell/ui/launcher_state.h"
#include "launcher/shell/ui/test_support/headless_ui.h"

struct ScriptedServices {
  int pending_reports = 0;
  int count_calls = 0;
  std::vector<std::filesystem::path> update_checks;
  int downloads = 0;
  int installs = 0;
  bool install_result = false;
  std::string install_error;
  std::vector<int> auto_send;
  std::vector<Settings> saved;
  int rescans = 0;
  bool count_real = false;  // count the pending folder's reports instead
  int log_reads = 0;        // game_log_text calls (the real log text)
  std::vector<std::string> report_texts;  // what_happened of each write_report (the real writer)
  std::vector<std::string> report_logs;
  int wakes = 0;
  bool save_real = false;  // SaveSettings writes settings.txt as well
  std::filesystem::path cover_answer;  // what the cover dialog answers
  int cover_dialogs = 0;
  bool undo_result = false;
  std::string undo_error;
  std::vector<std::filesystem::path> undos;
  HeaderServices Calls();
};

class LauncherFrame {
 public:
  LauncherFrame(float width = 1280, float height = 800);
  LauncherState state;
  HeaderReadouts readouts;
  ScriptedServices services;
  HeadlessUi& ui() { return *ui_; }
  // Frames of the whole window; the first-frame flag is cleared after each,
  // as the frame loop does.
  void Frames(int count = 1);
  float Scale() const;

 private:
  HeaderServices calls_;
  std::unique_ptr<HeadlessUi> ui_;
};
