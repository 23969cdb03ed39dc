/*
 * Joins the shared folder, "content" and three fixed-width hexadecimal names into one path.
 */
#include "services/profile_format/content_tree.h"

#include "services/profile_format/hex_text.h"

namespace {
std::filesystem::path AsciiPath(const std::string& text) {
  // Widens char by char, which is right only for ASCII, as hexadecimal digits are.
  return std::filesystem::path(std::wstring(text.begin(), text.end()));
}
}  // namespace

std::filesystem::path ContentFolderIn(const std::filesystem::path& shared_folder, uint64_t xuid,
                                      uint32_t title_id, uint32_t content_type) {
  return shared_folder / L"content" / AsciiPath(HexUpper(xuid, 16)) /
         AsciiPath(HexUpper(title_id, 8)) / AsciiPath(HexUpper(content_type, 8));
}
