/*
 * Goes through a folder once with the Win32 find calls, drops entries whose attributes mark them
 * as something other than a plain file, and keeps the names that pass the extension test. The
 * names are sorted after the search is closed and then joined to the folder. An empty result may
 * mean no images or a folder that couldn't be listed.
 */
#include "launcher/addons/image_scan.h"

#include <windows.h>

#include <algorithm>
#include <string>

namespace addons {
namespace {

bool IsoExtension(const std::wstring& name) {
  // A name of just ".iso" passes. Folding A to Z by hand keeps the result free of the locale.
  if (name.size() < 4) return false;
  std::wstring extension = name.substr(name.size() - 4);
  for (wchar_t& c : extension) {
    if (c >= L'A' && c <= L'Z') c = wchar_t(c - L'A' + L'a');
  }
  return extension == L".iso";
}

}  // namespace

std::vector<std::filesystem::path> ScannedImages(const std::filesystem::path& folder) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW found;
  const std::wstring pattern = (folder / L"*").wstring();
  HANDLE search = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return {};
  do {
    // A reparse point (symbolic link, junction) may lead anywhere: only
    // files that lie in the folder themselves are used.
    const DWORD attributes = found.dwFileAttributes;
    if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)) continue;
    const std::wstring name = found.cFileName;
    if (IsoExtension(name)) names.push_back(name);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  std::sort(names.begin(), names.end());
  std::vector<std::filesystem::path> images;
  for (const std::wstring& name : names) images.push_back(folder / name);
  return images;
}

}  // namespace addons
