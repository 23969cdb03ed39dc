/*
 * Turns a PackageMeta into the text of its side file and back. Both directions take the path from
 * MetaFilePath, so WritePackageMeta and ReadPackageMeta meet at the same file beside the package
 * folder.
 */
#include "services/profile_format/package_meta.h"

#include <system_error>

#include "services/profile_format/hex_text.h"
#include "services/profile_format/side_file_write.h"

std::filesystem::path SideFilePath(const std::filesystem::path& package_folder,
                                   const wchar_t* suffix) {
  std::filesystem::path file = package_folder;
  // += adds to the last component without a separator, where /= would put the file inside the
  // folder: Save01 becomes Save01.meta.ini.
  file += suffix;
  return file;
}

std::string PackageMetaText(const PackageMeta& meta) {
  std::string name = meta.display_name;
  for (char& c : name) {
    // A break left in would cut the name short and have its rest read as another line.
    if (c == '\r' || c == '\n') c = ' ';
  }
  return "display_name=" + name + "\r\ncontent_type=" + HexUpper(meta.content_type, 8) +
         "\r\ncreator=" + HexUpper(meta.creator, 16) + "\r\n";
}

PackageMeta PackageMetaFromIni(const IniMap& map) {
  PackageMeta meta;
  meta.display_name = IniValue(map, "display_name");
  meta.content_type = ParseHex32(IniValue(map, "content_type"));
  meta.creator = ParseHex64(IniValue(map, "creator"));
  return meta;
}

bool ReadPackageMeta(const std::filesystem::path& package_folder, PackageMeta& out) {
  const std::filesystem::path file = MetaFilePath(package_folder);
  std::error_code ec;
  // The error_code form gives false instead of throwing when the lookup fails; out is then left
  // untouched.
  if (!std::filesystem::exists(file, ec)) return false;
  out = PackageMetaFromIni(ReadIniFile(file));
  return true;
}

bool WritePackageMeta(const std::filesystem::path& package_folder, const PackageMeta& meta) {
  return WriteFileReplacing(MetaFilePath(package_folder), PackageMetaText(meta));
}
