// The key=value files of the shared folder as their readers take them:
// profile.ini, console.ini and a package's .meta.ini, parsed from the same
// fuzzed text. What a reader accepts, its writer writes back to the same
// values (the files are rewritten by the programs that read them).
// Input = the file's text.
#include <cstring>
#include <string>
#include <string_view>

#include "services/profile_format/console_file.h"
#include "services/profile_format/ini_file.h"
#include "services/profile_format/package_meta.h"
#include "services/profile_format/profile_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const IniMap map = ParseIniText(std::string_view(reinterpret_cast<const char*>(data), size));
  for (const auto& [key, value] : map) {
    if (key.find('\n') != std::string::npos || value.find('\n') != std::string::npos ||
        key.find('=') != std::string::npos) {
      __builtin_trap();  // a line's key ends at its first '=', a value at its line's end
    }
  }

  const LocalProfile profile = ProfileFromIni(map);
  if (profile.gamertag.empty() || profile.gamertag.size() > kMaxGamertagBytes) __builtin_trap();
  if (profile.xuid != 0) {
    const LocalProfile again = ProfileFromIni(ParseIniText(ProfileIniText(profile)));
    if (again.xuid != profile.xuid || again.gamertag != profile.gamertag) __builtin_trap();
  }

  ConsoleIdentity identity;
  if (ConsoleIdentityFromIni(map, identity)) {
    ConsoleIdentity again;
    if (!ConsoleIdentityFromIni(ParseIniText(ConsoleIniText(identity)), again) ||
        std::memcmp(&again, &identity, sizeof identity) != 0) {
      __builtin_trap();
    }
  }

  const PackageMeta meta = PackageMetaFromIni(map);
  const PackageMeta again = PackageMetaFromIni(ParseIniText(PackageMetaText(meta)));
  std::string name = meta.display_name;
  for (char& c : name) {
    if (c == '\r') c = ' ';  // written as a blank to keep the name on its line
  }
  if (again.display_name != name || again.content_type != meta.content_type ||
      again.creator != meta.creator) {
    __builtin_trap();
  }
  return 0;
}
