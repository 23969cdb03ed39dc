/*
 * Chooses the launcher's data folder from the environment and the current folder, and derives the
 * shared folder from that result, so an override moves both.
 */
#include "launcher/shell/folders/data_folders.h"

#include <system_error>

#include "launcher/shell/folders/environment.h"
#include "runtime/log/text_convert.h"

std::filesystem::path DataFolderFor(const std::optional<std::string>& launcher_data,
                                    const std::optional<std::string>& local_app_data,
                                    const std::filesystem::path& current_folder) {
  // The override is taken as it stands: nothing is appended, and a relative path stays relative.
  if (launcher_data && !launcher_data->empty()) return std::filesystem::path(Utf8ToWide(*launcher_data));
  std::filesystem::path root = current_folder;
  if (local_app_data && !local_app_data->empty()) root = std::filesystem::path(Utf8ToWide(*local_app_data));
  return root / L"OstrelShared" / L"launcher";
}

std::filesystem::path DataFolder() {
  std::error_code ec;
  // On failure the path is empty, and the fallback in DataFolderFor becomes a relative path.
  std::filesystem::path current = std::filesystem::current_path(ec);
  return DataFolderFor(EnvText("LAUNCHER_DATA"), EnvText("LOCALAPPDATA"), current);
}

std::filesystem::path SharedFolder() {
  std::filesystem::path data = DataFolder();
  // "D:\test\data\" names the same folder as "D:\test\data": its parent is
  // D:\test, not the data folder itself.
  while (!data.has_filename() && data.has_relative_path()) data = data.parent_path();
  return data.parent_path();
}
