/*
 * Turns one account's cloud state into lines of text and back, and keeps that text in a file of
 * the data folder. A read takes the file's bytes through the line-end conversion to the parser; a
 * write formats the whole state and replaces the file. An update calls the read and the write
 * inside its own lock, which is why the mutex is recursive.
 */
#include "launcher/online/cloud/cloud_state_file.h"

#include <mutex>
#include <system_error>

#include "launcher/online/file_bytes.h"
#include "launcher/shell/folders/data_folders.h"
#include "runtime/log/text_convert.h"
#include "services/profile_format/side_file_write.h"

namespace {
// Every read-modify-write of a state file and its ".new".
std::recursive_mutex g_state_file_mutex;
}  // namespace

CloudState ParseCloudState(const std::string& text) {
  CloudState state;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    // A last line without a newline still counts: start then becomes text.size() + 1 and the loop
    // ends.
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    if (line == "on=yes") {
      state.on = 2;
    } else if (line == "on=no") {
      state.on = 1;
    } else if (line.size() >= 5 && line.size() > 70 && line.compare(0, 5, "base=") == 0) {
      // Bytes 5 to 68 are the hash, byte 69 is a separator that isn't checked, and the key starts
      // at 70, so a 71-byte line gives a one-byte key.
      state.base[line.substr(70)] = line.substr(5, 64);
    }
  }
  return state;
}

std::string FormatCloudState(const CloudState& state) {
  std::string text;
  if (state.on == 2) text += "on=yes\n";
  if (state.on == 1) text += "on=no\n";
  for (const auto& [key, hash] : state.base) text += "base=" + hash + " " + key + "\n";
  return text;
}

std::filesystem::path CloudStateFilePath(const std::string& username) {
  std::string lower = username;
  for (char& c : lower) {
    // Bytes of a multi-byte UTF-8 letter lie outside A to Z and pass unchanged.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return DataFolder() / Utf8ToWide("cloud-" + lower + ".txt");
}

std::filesystem::path CloudLastFilePath() { return DataFolder() / L"cloud_last.txt"; }

CloudState CloudReadState(const std::string& username) {
  std::lock_guard<std::recursive_mutex> lock(g_state_file_mutex);
  return ParseCloudState(FromTextFileLines(ReadFileBytes(CloudStateFilePath(username))));
}

void CloudWriteState(const std::string& username, const CloudState& state) {
  std::lock_guard<std::recursive_mutex> lock(g_state_file_mutex);
  std::error_code ec;
  std::filesystem::create_directories(DataFolder(), ec);
  WriteFileReplacing(CloudStateFilePath(username), FormatCloudState(state));
}

void CloudUpdateState(const std::string& username, const std::function<void(CloudState&)>& change) {
  std::lock_guard<std::recursive_mutex> lock(g_state_file_mutex);
  CloudState state = CloudReadState(username);
  // change runs with the lock held; a state it writes itself for this account is overwritten by
  // the write below.
  change(state);
  CloudWriteState(username, state);
}
