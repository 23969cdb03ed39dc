// The .meta.ini beside a package folder: display name (UTF-8), content type
// and creator XUID. Written as three CR LF lines:
//   display_name=<name>
//   content_type=%08X
//   creator=%016llX
// Read with the key=value rules; missing keys count as empty / 0.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>

#include "services/profile_format/ini_file.h"

struct PackageMeta {
  std::string display_name;  // UTF-8
  uint32_t content_type = 0;
  uint64_t creator = 0;
};

// The package folder's path with suffix added to its last component.
std::filesystem::path SideFilePath(const std::filesystem::path& package_folder,
                                   const wchar_t* suffix);
inline std::filesystem::path MetaFilePath(const std::filesystem::path& package_folder) {
  return SideFilePath(package_folder, L".meta.ini");
}
inline std::filesystem::path ThumbnailFilePath(const std::filesystem::path& package_folder) {
  return SideFilePath(package_folder, L".thumbnail.png");
}

// The file's bytes; a CR or LF inside the display name is written as a blank
// so that the name stays on its one line.
std::string PackageMetaText(const PackageMeta& meta);
PackageMeta PackageMetaFromIni(const IniMap& map);

// False when there is no .meta.ini beside the folder.
bool ReadPackageMeta(const std::filesystem::path& package_folder, PackageMeta& out);
// Writes under a side name and moves it into place; false when that fails.
bool WritePackageMeta(const std::filesystem::path& package_folder, const PackageMeta& meta);
