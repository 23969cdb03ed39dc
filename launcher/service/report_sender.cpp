// The worker that takes pending problem reports to the relay: every 30 s or
// when woken it probes the relay and, when it answers, posts each pending
// report and files it under "sent" or "refused".
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "launcher/online/relay/http_request.h"
#include "launcher/online/relay/relay_request.h"
#include "launcher/service/reports.h"
#include "launcher/shell/folders/data_folders.h"
#include "runtime/log/text_convert.h"

namespace {

namespace fs = std::filesystem;

// A report is a few hundred kilobytes at most; anything larger is not one of
// ours and is filed as refused without being read, as the relay would.
constexpr uintmax_t kMaxReportBytes = 4u << 20;
constexpr auto kPassInterval = std::chrono::seconds(30);

std::atomic<int> g_auto_send{-1};
std::atomic<int> g_reachable{-1};
std::mutex g_mutex;
std::condition_variable g_wake;
bool g_woken = false;

std::vector<fs::path> ListPendingReports() {
  std::vector<fs::path> files;
  std::error_code ec;
  fs::directory_iterator it(PendingReportsFolder(), ec);
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    if (it->path().extension() == L".txt") files.push_back(it->path());
  }
  std::stable_sort(files.begin(), files.end());
  return files;
}

// Moves the report under its own name into reports\<folder>, replacing an
// older file of that name; a failure leaves it pending for a later pass.
void FileReport(const fs::path& report, const wchar_t* folder) {
  const fs::path target = DataFolder() / L"reports" / folder;
  std::error_code ec;
  fs::create_directories(target, ec);
  MoveFileExW(report.c_str(), (target / report.filename()).c_str(), MOVEFILE_REPLACE_EXISTING);
}

enum class ReadResult { kRead, kUnreadable, kTooLarge };

ReadResult ReadReport(const fs::path& report, std::string* body) {
  std::error_code ec;
  const uintmax_t size = fs::file_size(report, ec);
  if (ec) return ReadResult::kUnreadable;
  if (size > kMaxReportBytes) return ReadResult::kTooLarge;
  std::ifstream in(report, std::ios::binary);
  if (!in) return ReadResult::kUnreadable;
  body->assign(static_cast<size_t>(size), '\0');
  in.read(body->data(), static_cast<std::streamsize>(size));
  if (static_cast<uintmax_t>(in.gcount()) != size) return ReadResult::kUnreadable;
  // A file that grew after its size was taken is read again by a later pass.
  if (in.peek() != std::char_traits<char>::eof()) return ReadResult::kUnreadable;
  return ReadResult::kRead;
}

void SendPendingReports(const std::string& base) {
  for (const fs::path& report : ListPendingReports()) {
    const std::string name = WideToUtf8(report.filename().wstring());
    if (name.rfind("crash-", 0) == 0 && g_auto_send.load() != 1) continue;
    std::string body;
    const ReadResult read = ReadReport(report, &body);
    if (read == ReadResult::kUnreadable) continue;  // stays pending; sending nothing would lose it
    if (read == ReadResult::kTooLarge) {
      FileReport(report, L"refused");
      continue;
    }
    const uint32_t status = HttpRequest(base, L"POST", L"/report", body, nullptr, "", kRelayAnswerCap);
    if (status == 201) {
      FileReport(report, L"sent");
    } else if (status == 400 || status == 413) {
      FileReport(report, L"refused");
    } else {
      return;  // the relay is busy or gone: the rest waits for the next pass
    }
  }
}

void RunPass() {
  const std::string base = RelayBaseAddress();
  const uint32_t probe = HttpRequest(base, L"GET", L"/", "", nullptr, "", kRelayAnswerCap);
  g_reachable = probe != 0 ? 1 : 0;
  if (probe != 0) SendPendingReports(base);
}

[[noreturn]] void ReportSenderThread() {
  for (;;) {
    // A file-system or memory error in one pass must not end the launcher:
    // the reports stay pending and the next pass tries again.
    try {
      RunPass();
    } catch (...) {
    }
    std::unique_lock<std::mutex> lock(g_mutex);
    const auto deadline = std::chrono::steady_clock::now() + kPassInterval;
    g_wake.wait_until(lock, deadline, [] { return g_woken; });
    g_woken = false;
  }
}

}  // namespace

void StartReportSender(int crash_reports) {
  g_auto_send = crash_reports;
  std::thread(ReportSenderThread).detach();
}

void SetAutoSendReports(int crash_reports) {
  g_auto_send = crash_reports;
  WakeReportSender();
}

void WakeReportSender() {
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_woken = true;
  }
  g_wake.notify_one();
}

int RelayReachable() { return g_reachable.load(); }
