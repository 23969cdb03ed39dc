/*
 * Turns a game's exit code into its card status and, for a nonzero code, a crash report. The order
 * matters then: KeepGameLog needs the path that WriteReport returns, and the pending reports are
 * counted after the writing so that the new one can be included. Exit code 0 returns early and
 * leaves *pending_reports untouched.
 */
#include "launcher/shell/library/game_end.h"

#include <system_error>

#include "launcher/service/game_log_excerpt.h"
#include "launcher/service/reports.h"
#include "launcher/shell/library/card_text.h"
#include "runtime/log/text_convert.h"

std::string CrashLogText(const GameEntry& entry) {
  if (entry.game_folder.empty()) return {};  // never a log of the launcher's own current folder
  const std::filesystem::path host_log = entry.game_folder / Utf8ToWide(entry.host_log);
  std::string text = GameLogExcerpt(host_log, 200, entry.game_folder);
  const std::filesystem::path vkd3d_log = entry.game_folder / L"vkd3d.log";
  std::error_code ec;
  // With an error_code the check doesn't throw; a path that can't be queried counts as no log.
  if (std::filesystem::exists(vkd3d_log, ec) && !ec) {
    text += "\n--- end of vkd3d-proton's log (graphics on Linux)\n";
    text += GameLogExcerpt(vkd3d_log, 60, entry.game_folder);
  }
  return text;
}

void JudgeGameEnd(GameEntry& entry, uint32_t exit_code, int* pending_reports) {
  if (exit_code == 0) {
    if (!entry.not_ready) entry.status = "Ready";
    return;
  }
  const std::filesystem::path report = WriteReport("crash", entry.title, entry.exe_path, entry.game_folder,
                                                   exit_code, std::string(), CrashLogText(entry));
  if (!entry.game_folder.empty()) {
    KeepGameLog(report, entry.game_folder / Utf8ToWide(entry.host_log));
  }
  *pending_reports = CountPendingReports();
  WakeReportSender();
  entry.status = CrashStatus(exit_code);
}
