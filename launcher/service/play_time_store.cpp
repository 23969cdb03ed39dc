#include "launcher/service/play_time_store.h"

#include <windows.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <map>
#include <mutex>
#include <system_error>

#include "launcher/shell/folders/data_folders.h"

// The table is read from the file once per run, on first use, and written
// back whole at every addition.
namespace {

std::mutex g_mutex;
std::map<std::string, double> g_seconds;
bool g_loaded = false;

void LoadPlayTime() {
  if (g_loaded) return;
  g_loaded = true;  // a failed read is not retried
  std::ifstream in(PlayTimeFilePath());
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    g_seconds[line.substr(0, eq)] = PlayTimeSeconds(line.c_str() + eq + 1);
  }
}

void SavePlayTime() {
  std::error_code ec;
  std::filesystem::create_directories(DataFolder(), ec);
  const std::filesystem::path path = PlayTimeFilePath();
  std::filesystem::path side = path;
  side += L".new";
  std::ofstream out(side, std::ios::trunc);
  for (const auto& [id, seconds] : g_seconds) {
    out << id << '=' << WrittenSeconds(seconds) << '\n';
  }
  out.close();
  if (!out.fail()) MoveFileExW(side.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING);
}

}  // namespace

// A value that isn't a finite number of seconds (1e999, nan) or is negative
// counts as nothing played: such a value would otherwise turn into an
// undefined integer wherever minutes or the file's whole seconds are made.
double PlayTimeSeconds(const char* value) {
  const double seconds = std::atof(value);
  return std::isfinite(seconds) && seconds > 0 ? seconds : 0;
}

int WholeMinutes(double seconds) {
  if (!(seconds > 0)) return 0;
  const double minutes = seconds / 60.0;
  if (minutes >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  return static_cast<int>(minutes);
}

uint64_t WrittenSeconds(double seconds) {
  if (!(seconds > 0)) return 0;
  // 2^64 is the first double past the range; every double below it fits.
  if (seconds >= 18446744073709551616.0) return std::numeric_limits<uint64_t>::max();
  return static_cast<uint64_t>(seconds);
}

std::filesystem::path PlayTimeFilePath() { return DataFolder() / L"playtime.txt"; }

void AddPlayTime(const std::string& game_id, double seconds) {
  if (!(seconds > 0)) return;
  std::lock_guard<std::mutex> lock(g_mutex);
  LoadPlayTime();
  g_seconds[game_id] += seconds;
  SavePlayTime();
}

int PlayMinutes(const std::string& game_id) {
  std::lock_guard<std::mutex> lock(g_mutex);
  LoadPlayTime();
  return WholeMinutes(g_seconds[game_id]);
}
