/*
 * Builds problem reports as text for the pending folder and keeps copies of game logs in a folder
 * beside it. WriteReport assembles the sections, passes them through Anonymize, then picks a free
 * name and stores the file; KeepGameLog names its copy after that report's stem. Both write under
 * a .part name and rename at the end, so the .txt and .log filters used for listing skip
 * unfinished files.
 */
#include "launcher/service/reports.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <mutex>
#include <system_error>
#include <vector>

#include "launcher/service/anonymize.h"
#include "launcher/service/pc_description.h"
#include "launcher/shell/folders/data_folders.h"
#include "launcher/shell/library/launcher_version.h"
#include "runtime/log/text_convert.h"

namespace {

namespace fs = std::filesystem;

// Counts log copies of all report kinds together, not per kind.
constexpr size_t kKeptLogs = 30;

// call_once makes concurrent callers wait for one DescribePc run, whose text then serves the whole
// process. If that run throws, the next call tries again.
const std::string& CachedPcDescription() {
  static std::once_flag once;
  static std::string text;
  std::call_once(once, [] { text = DescribePc(); });
  return text;
}

// FileTimeToSystemTime yields UTC, hence the suffix. A build file that is missing or can't be
// queried gives "unknown", so the report is still written.
std::string BuildTimeText(const fs::path& build_file) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  SYSTEMTIME t{};
  if (!GetFileAttributesExW(build_file.c_str(), GetFileExInfoStandard, &data) ||
      !FileTimeToSystemTime(&data.ftLastWriteTime, &t)) {
    return "unknown";
  }
  char text[32];
  std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u UTC", t.wYear, t.wMonth, t.wDay, t.wHour,
                t.wMinute);
  return text;
}

// An error counts as absent, so the search for a free name ends instead of looping on a folder
// that can't be queried.
bool Exists(const fs::path& p) {
  std::error_code ec;
  return fs::exists(p, ec) && !ec;
}

// The first try has no counter, later ones end in -2, -3 and so on. The time is read afresh at
// each try, so the stamp may move on while the counter keeps rising.
fs::path ChooseReportName(const fs::path& folder, const std::string& kind) {
  fs::path path = folder / Utf8ToWide(kind + "-" + ReportTimeText(true) + ".txt");
  for (int counter = 2; Exists(path); ++counter) {
    path = folder / Utf8ToWide(kind + "-" + ReportTimeText(true) + "-" + std::to_string(counter) + ".txt");
  }
  return path;
}

// Written under a side name and moved into place, so that the sender never
// takes a half-written report.
void WriteFileWhole(const fs::path& path, const std::string& bytes) {
  fs::path side = path;
  side += L".part";
  {
    std::ofstream out(side, std::ios::binary | std::ios::trunc);
    if (!out) return;
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the last buffered bytes, so a full disk may show only here. The stream is
    // tested after it, and the file is no longer open when it is moved.
    out.close();
    if (!out) {
      std::error_code ec;
      fs::remove(side, ec);
      return;
    }
  }
  if (!MoveFileExW(side.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    std::error_code ec;
    fs::remove(side, ec);
  }
}

}  // namespace

fs::path PendingReportsFolder() { return DataFolder() / L"reports" / L"pending"; }

// A pending folder that doesn't exist yet sets ec and gives 0; an error midway ends the walk with
// the count so far.
int CountPendingReports() {
  std::error_code ec;
  fs::directory_iterator it(PendingReportsFolder(), ec);
  int count = 0;
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    if (it->path().extension() == L".txt") ++count;
  }
  return count;
}

std::string ReportTimeText(bool for_file_name) {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_s(&utc, &now);
  char text[32];
  std::strftime(text, sizeof text, for_file_name ? "%Y%m%d-%H%M%S" : "%Y-%m-%d %H:%M:%S UTC", &utc);
  return text;
}

fs::path WriteReport(const std::string& kind, const std::string& game_title, const fs::path& build_file,
                     const fs::path& game_folder, uint32_t exit_code, const std::string& what_happened,
                     const std::string& log_text) {
  const fs::path folder = PendingReportsFolder();
  std::error_code ec;
  fs::create_directories(folder, ec);

  std::string text;
  text += "kind: " + kind + "\n";
  text += "game: " + game_title + "\n";
  text += "game build: " + BuildTimeText(build_file) + "\n";
  text += std::string("launcher: ") + kLauncherVersion + "\n";
  text += "system: Windows\n";
  text += "time: " + ReportTimeText(false) + "\n";
  // Other kinds get no exit code line, whatever exit_code holds. 255 is written as 000000FF.
  if (kind == "crash") {
    char code[16];
    std::snprintf(code, sizeof code, "%08lX", static_cast<unsigned long>(exit_code));
    text += std::string("exit code: ") + code + "\n";
  }
  text += "\n--- this PC\n" + CachedPcDescription();
  if (!what_happened.empty()) text += "\n--- what happened\n" + what_happened + "\n";
  if (!log_text.empty()) text += "\n--- end of the game's log\n" + log_text;

  const fs::path path = ChooseReportName(folder, kind);
  // Anonymised as one finished text, so the title, the user's words and the log all pass through
  // it.
  WriteFileWhole(path, Anonymize(text, game_folder));
  return path;
}

void KeepGameLog(const fs::path& report_file, const fs::path& game_log) {
  const fs::path logs = DataFolder() / L"reports" / L"logs";
  std::error_code ec;
  fs::create_directories(logs, ec);
  fs::path copy = logs / report_file.stem();
  copy += L".log";
  // Copied under a side name, so that a report never points at half a log.
  fs::path side = copy;
  side += L".part";
  if (fs::copy_file(game_log, side, fs::copy_options::overwrite_existing, ec) && !ec) {
    if (!MoveFileExW(side.c_str(), copy.c_str(), MOVEFILE_REPLACE_EXISTING)) fs::remove(side, ec);
  } else {
    fs::remove(side, ec);
  }

  std::vector<fs::path> kept;
  // The constructor resets ec, so a failed copy above doesn't keep the old logs from being pruned.
  fs::directory_iterator it(logs, ec);
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    if (it->path().extension() == L".log") kept.push_back(it->path());
  }
  if (kept.size() <= kKeptLogs) return;
  std::sort(kept.begin(), kept.end());
  // Adding to i avoids an unsigned subtraction. With 31 logs only i = 0 passes (0 + 30 < 31), so
  // just the first name goes.
  for (size_t i = 0; i + kKeptLogs < kept.size(); ++i) fs::remove(kept[i], ec);
}
