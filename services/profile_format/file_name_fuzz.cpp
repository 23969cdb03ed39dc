// The one file-name rule against a model of its own (the device names
// listed out whole, the refused characters as a table) and against its three
// users: disc entry names, kit member names (per component) and content
// package names. Input = the name.
#include <set>
#include <string>
#include <string_view>

#include "launcher/shell/build/kit_member_name.h"
#include "launcher/shell/disc/xbox_image.h"
#include "services/profile_format/package_name.h"
#include "services/profile_format/windows_file_name.h"

namespace {

std::set<std::string> DeviceNames() {
  std::set<std::string> names = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
  const std::string digits = "0123456789\xB9\xB2\xB3";
  for (const char* port : {"COM", "LPT"}) {
    for (char d : digits) names.insert(std::string(port) + d);
  }
  return names;
}

bool Model(const std::string& name) {
  static const std::set<std::string> devices = DeviceNames();
  static const std::string refused = "\\/:*?\"<>|\x7F";
  if (name.empty() || name == "." || name == "..") return false;
  for (unsigned char c : name) {
    if (c < 0x20 || refused.find(static_cast<char>(c)) != std::string::npos) return false;
  }
  if (name.back() == '.' || name.back() == ' ') return false;
  std::string stem = name.substr(0, name.find('.'));
  stem.erase(stem.find_last_not_of(' ') + 1);
  for (char& c : stem) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
  return devices.count(stem) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string name(reinterpret_cast<const char*>(data), size);
  const bool rule = IsWindowsFileName(name);
  if (rule != Model(name)) __builtin_trap();
  if (iso::IsAllowedEntryName(name) != rule) __builtin_trap();
  if (IsValidPackageName(name) != rule) __builtin_trap();
  // A kit member name: its own limits, then the rule for each component.
  bool kit = !name.empty() && name.size() <= kKitMaxNameLength && name[0] != '/' &&
             name.find("..") == std::string::npos;
  for (size_t start = 0; kit;) {
    const size_t slash = name.find('/', start);
    kit = IsWindowsFileName(std::string_view(name).substr(
        start, slash == std::string::npos ? std::string::npos : slash - start));
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  if (KitMemberNameAllowed(name) != kit) __builtin_trap();
  return 0;
}
