#include "launcher/service/reports.h"

#include <atomic>
#include <system_error>

#include "launcher/shell/data_folders.h"

// Until the sender is built reports wait in the pending folder and the
// relay's reachability stays unknown.
namespace {
std::atomic<int> g_crash_reports{-1};
}

void StartReportSender(int crash_reports) { g_crash_reports = crash_reports; }
void SetAutoSendReports(int crash_reports) { g_crash_reports = crash_reports; }
void WakeReportSender() {}

int CountPendingReports() {
  std::error_code ec;
  std::filesystem::directory_iterator it(DataFolder() / L"reports" / L"pending", ec);
  if (ec) return 0;
  int count = 0;
  for (const auto& entry : it) {
    if (entry.path().extension() == L".txt") ++count;
  }
  return count;
}

int RelayReachable() { return -1; }
