// The per-user folder that the host programs share with the launcher:
// %LOCALAPPDATA%\OstrelShared, or userdata\OstrelShared when LOCALAPPDATA is
// unset or empty. Created with its parents on first use.
#pragma once
#include <filesystem>

const std::filesystem::path& SharedDataDir();
// The rule itself, for tests: local_app_data as read from the environment.
std::filesystem::path SharedDataDirFor(const std::wstring& local_app_data);
// SharedDataDir's body: reads LOCALAPPDATA now, creates the folder (ignoring
// any error) and returns it. Tests call it to check the reading itself.
std::filesystem::path InitSharedDataDir();
