// The three discs the Addons are made from, synthetic, for the Addons tests:
// the Dravik KRL 09 and VOSK 13 discs as XDVDFS images, the VOSK 07
// PlayStation 2 disc as an ISO 9660 image (or its file tree, for xorriso),
// and the installed game's two archives.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/iso9660_writer.h"
#include "tests/support/xdvdfs_writer.h"

namespace testkit {

// The KRL team logo library: team numbers 0 to 32 (32 is left out by the
// reader), each picture unique; the create-a-team library: ten pictures of
// which entries 3, 6 and 9 repeat entries 0, 1 and 4 (seven distinct).
struct Dravik09Disc {
  std::string team_library_key;         // 8 bytes
  std::string create_team_library_key;  // 8 bytes
  bool with_team_library = true;
  bool with_create_team_library = true;
};

// The picture of team `team` and create-a-team picture `index`, as the
// libraries hold them (unpacked).
std::string TeamLogoPicture(uint32_t team);
std::string CreateTeamPicture(uint32_t index);
// The seven distinct create-a-team pictures in first-appearance order.
std::vector<std::string> DistinctCreateTeamPictures();

// qkl_interface.ast and qkl_fe2ig.ast with the libraries, default.xex with
// the Dravik KRL 09 title id. The writer is returned unwritten so that tests
// can damage or cut the image.
void AddDravik09Files(XdvdfsWriter& writer, const Dravik09Disc& disc);

// qkl_fe2ig.AST and qkl_boot.AST (small archives with a few entries),
// default.xex with the VOSK 13 title id.
void AddVosk13Files(XdvdfsWriter& writer);
// The names of the entries in the VOSK 13 disc's two archives.
inline constexpr const char* kVosk13Fe2igEntry = "ion\\vosk\\stadiums\\hsnesm";
inline constexpr const char* kVosk13BootEntry = "ion\\vosk\\data\\stadiums";

// The logo file DATA/UIS_TMLO.DAT: a TERF library of 324 entries, 204 to
// 323 logos.
std::string Vosk07LogoFile();
// The VOSK 07 disc's tree: SLUS_296.83 in the root, DATA/UIS_TMLO.DAT.
IsoPlan Vosk07Plan();

// The installed game A's qkl_fe2ig.AST and qkl_interface.AST in `game`\game.
void WriteInstalledArchives(const std::filesystem::path& game, bool with_interface = true);

}  // namespace testkit
