// The files in the data folder's pending reports folder, for tests.
#pragma once
#include <filesystem>
#include <system_error>
#include <vector>

#include "launcher/service/reports.h"

inline std::vector<std::filesystem::path> PendingReportFiles() {
  std::vector<std::filesystem::path> out;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(PendingReportsFolder(), ec)) out.push_back(e.path());
  return out;
}
