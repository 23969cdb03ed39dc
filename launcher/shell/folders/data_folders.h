// The launcher's per-user data folder and the shared folder above it, which
// the host programs use for profiles and saves.
#pragma once
#include <filesystem>
#include <optional>
#include <string>

// LAUNCHER_DATA when set and not empty; else %LOCALAPPDATA%\OstrelShared\launcher,
// or the current folder's OstrelShared\launcher when LOCALAPPDATA is unset or
// empty. Reads the environment on every call; creates nothing.
std::filesystem::path DataFolder();
// The parent of DataFolder() (a trailing separator of it doesn't count).
std::filesystem::path SharedFolder();

// The rule itself, with the environment values (UTF-8) and the current folder given.
std::filesystem::path DataFolderFor(const std::optional<std::string>& launcher_data,
                                    const std::optional<std::string>& local_app_data,
                                    const std::filesystem::path& current_folder);
