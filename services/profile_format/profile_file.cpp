/*
 * Reads, chooses and creates the local profile. FindLocalProfile passes the profile.ini of each
 * candidate folder through ProfileFromIni, where an xuid of 0 stands for "not valid", and stops at
 * the first other value. For a new profile, NewProfileXuid makes the xuid and WriteNewProfile
 * names the folder after it.
 */
#include "services/profile_format/profile_file.h"

#include <map>
#include <system_error>

#include "services/profile_format/hex_text.h"
#include "services/profile_format/side_file_write.h"

const char kProfileComment[] =
    "# Local profile shared by recompiled Xbox 360 games. The gamertag may be edited (15 "
    "characters).";
const char kDefaultGamertag[] = "Player";

uint64_t ProfileXuid(const IniMap& map) {
  const std::string value = IniValue(map, "xuid");
  // ParseHex64 alone would also take a prefix, lower case or trailing text. Sixteen zeros pass
  // this test but parse to 0, so they count as not valid too.
  if (!IsUpperHex16(value)) return 0;
  return ParseHex64(value);
}

LocalProfile ProfileFromIni(const IniMap& map) {
  LocalProfile profile;
  profile.xuid = ProfileXuid(map);
  profile.gamertag = IniValue(map, "gamertag").substr(0, kMaxGamertagBytes);
  if (profile.gamertag.empty()) profile.gamertag = kDefaultGamertag;
  return profile;
}

std::string ProfileIniText(const LocalProfile& profile, const char* line_end) {
  return std::string(kProfileComment) + line_end + "xuid=" + HexUpper(profile.xuid, 16) +
         line_end + "gamertag=" + profile.gamertag + line_end;
}

bool FindLocalProfile(const std::filesystem::path& profiles_folder, NarrowName narrow,
                      LocalProfile& out) {
  // Directory order is unspecified, so the folders are gathered in a map first; its keys compare
  // byte by byte, which makes the choice repeatable.
  std::map<std::string, std::filesystem::path> folders;
  std::error_code ec;
  std::filesystem::directory_iterator it(profiles_folder, ec);
  // A missing profiles folder sets ec, so the loop does not run and the result is false.
  for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    std::error_code status_ec;
    if (!it->is_directory(status_ec)) continue;
    const std::filesystem::path file = it->path() / L"profile.ini";
    if (!std::filesystem::is_regular_file(file, status_ec)) continue;
    folders.emplace(narrow(it->path().filename().wstring()), it->path());
  }
  for (const auto& [name, folder] : folders) {
    const LocalProfile profile = ProfileFromIni(ReadIniFile(folder / L"profile.ini"));
    if (profile.xuid != 0) {
      out = profile;
      return true;
    }
  }
  return false;
}

uint64_t NewProfileXuid(uint64_t random_bits) {
  return (random_bits & 0xFFFFFFFFFFFFull) | 0xE000000000000000ull;
}

bool WriteNewProfile(const std::filesystem::path& profiles_folder, const LocalProfile& profile,
                     const char* line_end) {
  const std::string name = HexUpper(profile.xuid, 16);
  // The name holds only hexadecimal digits, so widening it character by character is exact.
  const std::filesystem::path folder = profiles_folder / std::wstring(name.begin(), name.end());
  std::error_code ec;
  // If the folder can't be made, opening the side file inside it fails, and that gives the false
  // result.
  std::filesystem::create_directories(folder, ec);
  return WriteFileReplacing(folder / L"profile.ini", ProfileIniText(profile, line_end));
}
