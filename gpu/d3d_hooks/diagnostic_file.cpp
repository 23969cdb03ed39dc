/*
 * Writes the bytes to path plus ".part", renames that over the target, and deletes it when a step
 * after the opening fails.
 */
#include "gpu/d3d_hooks/diagnostic_file.h"

#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

bool WriteDiagnosticFile(const std::wstring& path, const void* data, size_t size) {
  std::error_code ignored;
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  if (!parent.empty()) std::filesystem::create_directories(parent, ignored);
  const std::wstring side = path + L".part";
  FILE* f = _wfopen(side.c_str(), L"wb");
  if (f == nullptr) return false;
  bool ok = size == 0 || fwrite(data, 1, size, f) == size;
  // fclose stands first so that it runs even after a short write; it can fail while flushing
  // buffered bytes.
  ok = (fclose(f) == 0) && ok;
  if (ok) ok = MoveFileExW(side.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
  if (!ok) DeleteFileW(side.c_str());
  return ok;
}
