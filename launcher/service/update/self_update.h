// The launcher's signed self-update.
#pragma once
#include <filesystem>
#include <string>

enum class UpdateState : int {
  Checking = 1,
  Current = 2,
  Available = 3,
  Downloading = 4,
  Ready = 5,
  Failed = 6,
  Rejected = 7
};

// The first line of version.txt in the install folder without trailing
// blanks and carriage return; "dev" when the file is missing or empty.
std::string ReadVersion(const std::filesystem::path& install_folder);
// Starts a check of the release host unless a check or a download runs.
// Called on the UI thread only.
void StartUpdateCheck(const std::filesystem::path& install_folder);
// The body of the detached check worker.
void UpdateCheckThread();
UpdateState CurrentUpdateState();
std::string UpdateMessage();
float UpdateProgress();
// In state Available only: starts the detached download worker.
void StartUpdateDownload();
// The body of the download worker.
void UpdateDownloadThread();
bool InstallUpdate(std::string* error);
bool HasBackup(const std::filesystem::path& install_folder);
bool UndoUpdate(const std::filesystem::path& install_folder, std::string* error);
