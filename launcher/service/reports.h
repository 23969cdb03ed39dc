// Problem reports: text files in the pending folder of the data folder, and
// the sender that takes them to the relay.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>

// crash_reports setting: -1 ask, 0 no, 1 yes.
void StartReportSender(int crash_reports);
void SetAutoSendReports(int crash_reports);
void WakeReportSender();
// Reports waiting in the pending folder (".txt" files, case-sensitive).
int CountPendingReports();
// 1 the relay answered the last probe, 0 it didn't, -1 no probe has ended yet.
int RelayReachable();

// The data folder's reports\pending; creates nothing.
std::filesystem::path PendingReportsFolder();
// The UTC time now: "%Y%m%d-%H%M%S" for a file name, else "%Y-%m-%d %H:%M:%S UTC".
std::string ReportTimeText(bool for_file_name);
// Writes one report (kind "crash" or "bug") into the pending folder and
// returns its path, also when it couldn't be written. build_file is the
// game's host program (its write time dates the build); the text is
// anonymised with the game folder before it is stored.
std::filesystem::path WriteReport(const std::string& kind, const std::string& game_title,
                                  const std::filesystem::path& build_file,
                                  const std::filesystem::path& game_folder, uint32_t exit_code,
                                  const std::string& what_happened, const std::string& log_text);
// Copies the game's log into reports\logs beside the report's name (stem and
// ".log") and keeps the last 30 copies in name order.
void KeepGameLog(const std::filesystem::path& report_file, const std::filesystem::path& game_log);
