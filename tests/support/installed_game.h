// An installed game A for the Addons tests, written with the BGFA writer:
// qkl_fe2ig.AST and qkl_interface.AST (sorted, shift 11, 4-byte offset and
// size fields), each holding the teamlogos library and the stadiumselect
// library as stored entries, plus one ordinary file.
//
// The teamlogos library lists ids 0 to 205 in a scrambled order, as 0x60060
// pictures, most compressed and some stored; id 42 has another size, and
// id 17 is listed a second time (near the end) with other content.
#pragma once
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace testkit {

constexpr uint32_t kLogoSize = 0x60060;
constexpr uint32_t kOddSizedLogo = 42;   // 0x60000 bytes instead
constexpr uint32_t kTwiceListedLogo = 17;

// Ids whose pictures are stored as they are (not compressed).
const std::set<uint32_t>& StoredLogoIds();

// The picture of `id` as the library holds it; `second` gives the content of
// the later listing of kTwiceListedLogo.
std::string LogoPicture(uint32_t id, bool second = false);

struct InstalledGamePlan {
  bool interface_teamlogos = true;  // qkl_interface.AST holds a teamlogos library
  bool damaged_logo = false;        // id 3's zlib stream is cut in its middle
  uint32_t logo_count = 206;        // ids 0 .. count - 1
};

// The key suffix (bytes 4..7) of every picture key of the fixture's libraries.
extern const char kLogoKeySuffix[5];

// The teamlogos library's bytes.
std::string TeamLogosLibrary(const InstalledGamePlan& plan);
// The stadiumselect library: three pictures (ids 1, 2, 3), sorted flag set.
std::string StadiumSelectLibrary();

// One archive of the installed game ("qkl_fe2ig" or "qkl_interface").
std::string InstalledArchive(const std::string& stem, const InstalledGamePlan& plan);

// Writes game/qkl_fe2ig.AST and game/qkl_interface.AST below `game_folder`.
void WriteInstalledGame(const std::filesystem::path& game_folder,
                        const InstalledGamePlan& plan = {});

}  // namespace testkit
