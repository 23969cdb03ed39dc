/*
 * Keeps one process-wide update state and message. A check reads the first line of version.txt,
 * resets the state to Current and sets a message just for development copies. The state is atomic,
 * so it can be polled without the lock, while the message is a string and is read and written
 * under the mutex. InstallUpdate and UndoUpdate write through their error pointer when they
 * refuse, so it must not be null.
 */
#include "launcher/service/self_update.h"

#include <atomic>
#include <fstream>
#include <mutex>
#include <system_error>

// Until the release check is built the launcher always counts as current:
// there is nothing to download, install or undo.
namespace {
std::mutex g_mutex;
std::atomic<int> g_state{static_cast<int>(UpdateState::Current)};
std::string g_message;
}  // namespace

// Binary mode keeps the carriage return, so the trim is what turns "0.7.7\r\n" into "0.7.7". A
// missing file or a blank first line gives "dev".
std::string ReadVersion(const std::filesystem::path& install_folder) {
  std::ifstream in(install_folder / L"version.txt", std::ios::binary);
  std::string line;
  if (!in || !std::getline(in, line)) return "dev";
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) {
    line.pop_back();
  }
  return line.empty() ? "dev" : line;
}

void StartUpdateCheck(const std::filesystem::path& install_folder) {
  const std::string version = ReadVersion(install_folder);
  std::lock_guard<std::mutex> lock(g_mutex);
  g_state = static_cast<int>(UpdateState::Current);
  g_message = version == "dev" ? "Development copy: updates are off." : "";
}

UpdateState CurrentUpdateState() { return static_cast<UpdateState>(g_state.load()); }

std::string UpdateMessage() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_message;
}

float UpdateProgress() { return 0; }
void StartUpdateDownload() {}

bool InstallUpdate(std::string* error) {
  *error = "Nothing to install.";
  return false;
}

// One regular file directly in the backup folder is enough. A missing folder sets ec and gives
// false instead of throwing.
bool HasBackup(const std::filesystem::path& install_folder) {
  std::error_code ec;
  std::filesystem::directory_iterator it(install_folder / L"backup", ec);
  if (ec) return false;
  for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
    if (it->is_regular_file(ec)) return true;
  }
  return false;
}

bool UndoUpdate(const std::filesystem::path& install_folder, std::string* error) {
  if (!HasBackup(install_folder)) {
    *error = "There is no earlier version kept.";
    return false;
  }
  *error = "Couldn't put back the earlier version: undoing isn't available in this build.";
  return false;
}
