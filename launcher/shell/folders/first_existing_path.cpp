/*
 * Tries the candidates in order; a folder counts too, and a path that can't be checked counts as
 * missing.
 */
#include "launcher/shell/folders/first_existing_path.h"

#include <system_error>

#include "runtime/log/text_convert.h"

std::filesystem::path FirstExistingPath(const std::vector<std::string>& candidates) {
  for (const std::string& c : candidates) {
    std::filesystem::path p(Utf8ToWide(c));
    std::error_code ec;
    if (std::filesystem::exists(p, ec) && !ec) return p;
  }
  return {};
}
