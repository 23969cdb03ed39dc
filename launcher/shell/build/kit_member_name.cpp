/*
 * Decides whether a kit member's name may be unpacked, first by checks on the whole name and then
 * component by component, where one refused component refuses the name.
 */
#include "launcher/shell/build/kit_member_name.h"

#include <string_view>

#include "services/profile_format/windows_file_name.h"

// Every "/"-separated component must pass the one file-name rule.
bool KitMemberNameAllowed(const std::string& name) {
  if (name.empty() || name.size() > kKitMaxNameLength) return false;
  if (name.size() >= 2 && name.find("..") != std::string::npos) return false;
  if (name.front() == '/') return false;
  size_t start = 0;
  for (;;) {
    const size_t slash = name.find('/', start);
    const std::string_view component =
        std::string_view(name).substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    if (!IsWindowsFileName(component)) return false;
    if (slash == std::string::npos) return true;
    // After a trailing slash start equals the length, so "dir/" goes round once more with an empty
    // component.
    start = slash + 1;
  }
}
