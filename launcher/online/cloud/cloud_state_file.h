// The per-account cloud state file ("cloud-" + username + ".txt") and
// cloud_last.txt in the data folder.
#pragma once
#include <filesystem>
#include <functional>
#include <map>
#include <string>

struct CloudState {
  int on = 0;  // 0 never chosen, 1 off, 2 on
  std::map<std::string, std::string> base;  // save key -> SHA-256 of the bundle last in agreement
};

// "on=yes"/"on=no" (exact lines, the last wins); "base=" lines longer than
// 70 bytes give base[bytes 70..] = bytes 5..68 (a later line wins); lines
// under 5 bytes and all others are skipped.
CloudState ParseCloudState(const std::string& text);
std::string FormatCloudState(const CloudState& state);

// The data folder's "cloud-" + username with ASCII letters lower-cased + ".txt".
std::filesystem::path CloudStateFilePath(const std::string& username);
std::filesystem::path CloudLastFilePath();
// A missing or unreadable file reads as never chosen, without base entries.
CloudState CloudReadState(const std::string& username);
// Through the state file's ".new" and a rename; errors are ignored.
void CloudWriteState(const std::string& username, const CloudState& state);
// Reads the state, lets change edit it and writes it back, all under one
// lock, so two writers (the UI and the pass) never lose each other's change.
void CloudUpdateState(const std::string& username, const std::function<void(CloudState&)>& change);
