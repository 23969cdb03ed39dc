// The Dravik KRL 09 disc's logos and logos09.bin, through which game A gets
// them. Two nested libraries, found by their fixed 8-byte keys (not by
// name): the KRL team logo library in qkl_interface.ast, whose entries carry
// their team number (0 to 31) in the first 4 key bytes, and the create-a-team
// logo library in qkl_fe2ig.ast.
//
// logos09.bin (little-endian): "LG09", u32 record count, then per record a
// u32 logo id, a u32 kind (0 a KRL team logo, 1 a create-a-team picture), a
// u32 size and that many bytes: the library entry's content, unpacked and
// otherwise unchanged. The team logos come first, in library table order
// with id 324 + team number; then the distinct create-a-team pictures in
// order of first appearance with ids 356, 357, ... Format code: no file
// access.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "launcher/addons/archive/archive.h"

namespace addons {

constexpr uint32_t kKrlTeams = 32;
constexpr uint32_t kFirstKrlLogoId = 324;
constexpr uint32_t kFirstCreateTeamLogoId = 356;
constexpr char kLogos09Magic[] = "LG09";

enum ProLogoKind : uint32_t { kKrlTeamLogo = 0, kCreateTeamLogo = 1 };

struct ProLogo {
  uint32_t id = 0;
  uint32_t kind = kKrlTeamLogo;
  std::string picture;
};

// The records from the disc's qkl_interface.ast (`interface_archive`) and
// qkl_fe2ig.ast (`fe2ig_archive`), the libraries found by the two keys.
// Team entries numbered 32 or more are left out; a library that is absent
// gives no records. Fails "its logos weren't found" when there are no
// records at all, and with the archive reader's messages.
std::vector<ProLogo> ProLogoRecords(const Archive& interface_archive, const Archive& fe2ig_archive,
                                    std::string_view team_library_key,
                                    std::string_view create_team_library_key);

// The bytes of logos09.bin. Fails "it is damaged" for a picture of 4 GiB
// or more (its size wouldn't fit its field).
std::string Logos09Bytes(const std::vector<ProLogo>& records);

}  // namespace addons
