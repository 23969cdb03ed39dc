// The VOSK 13 disc's stadium archives for the Addons tests, written with the
// BGFA, database and resource writers:
// - qkl_fe2ig.AST: both packages of each of the fifteen stadiums (entries
//   named after the code in mixed case, a crowd container, stored and
//   compressed entries, texts holding code + "field_" in both cases), the
//   stadium library (weather texts; UTSAXX a dome; HSNWMD without
//   overcastSnow) and a stadium-select library keyed by the disc's own ids;
// - qkl_boot.AST: the game database with the stadiums' table.
// The installed game's stadium library (HSSTAD_<weather>, ALAMOX_dome) is
// here too; installed_game.h puts it into the installed qkl_fe2ig.AST.
#pragma once
#include <cstdint>
#include <set>
#include <string>

namespace testkit {

// The stadium library's key in both archives, the build's default of
// GV_ADDONS_STADIUM_LIBRARY_KEY (stored byte order).
extern const char kTestStadiumLibraryKey[9];

struct Vosk13Plan {
  std::set<std::string> left_out;  // package names (code + suffix) not written
  bool grass = true;               // HSMWMD_field_big holds HSMWMDFIELD_GRASS
  uint64_t filler = 0;             // bytes of one more stored entry in each package
};

std::string Vosk13Fe2igArchive(const Vosk13Plan& plan = {});
std::string Vosk13BootArchive();

// The installed game's stadium library (nested archive bytes).
std::string InstalledStadiumLibrary();

// What the fixture puts in entries: the grass texture of a field package
// ("XPR2" and 200 more bytes), the unconverted crowd container of a stadium
// package, and the text of the entry `name` of stadium `code`.
std::string GrassTexture(const std::string& code);
std::string CrowdContainer(const std::string& code);
std::string PackageText(const std::string& code, const std::string& name);

// The disc's own stadium id of the stadium at `index` of the launcher's StadiumCodes.
uint32_t Vosk13StadiumId(size_t index);

}  // namespace testkit
