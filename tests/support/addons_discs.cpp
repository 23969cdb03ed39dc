/*
 * Builds the synthetic discs and installed archives from generated content that is the same on
 * every run, so a test can call the picture functions again and compare what was extracted. Small
 * helpers make archive entries, ArchiveOf turns them into archive bytes, and the public functions
 * place those bytes in a disc writer, an ISO plan or a folder. The team libraries are archives
 * nested as the payload of an entry in an outer archive.
 */
#include "tests/support/addons_discs.h"

#include <array>

#include "tests/support/bgfa_writer.h"
#include "tests/support/run_program.h"
#include "tests/support/terf_writer.h"
#include "tests/support/title_xex.h"

namespace testkit {
namespace {

std::string U32(uint32_t value) {
  std::string out;
  for (int i = 0; i < 4; ++i) out.push_back(char(uint8_t(value >> (8 * i))));
  return out;
}

// Runs of pseudo-random bytes: unique per seed and compressible, as pictures are.
std::string Bytes(uint32_t seed, size_t size) {
  // A linear congruential generator drives the runs: the top four bits of `x` give a length of 1
  // to 16 and bits 16 to 23 give the repeated byte. The last run may overshoot, so the result is
  // cut to `size`.
  std::string out;
  uint32_t x = seed * 2654435761u + 1;
  while (out.size() < size) {
    x = x * 1664525u + 1013904223u;
    out.append(1 + (x >> 28), char(x >> 16));
  }
  out.resize(size);
  return out;
}

BgfaEntry PictureEntry(uint32_t number, const std::string& picture, bool zlib) {
  BgfaEntry entry;
  entry.name = "pic" + std::to_string(number);
  // Four number bytes and four letters make the full 8-byte key; number 200 gives C8 00 00 00
  // followed by "LOGO".
  entry.key = U32(number) + "LOGO";
  entry.payload = picture;
  entry.zlib = zlib;
  return entry;
}

// The key stays empty, so the archive writer derives it from the name.
BgfaEntry Named(const std::string& name, std::string payload) {
  BgfaEntry entry;
  entry.name = name;
  entry.payload = std::move(payload);
  return entry;
}

BgfaEntry Nested(const std::string& key, const std::vector<BgfaEntry>& entries) {
  BgfaPlan inner;
  inner.entries = entries;
  BgfaEntry entry;
  entry.name = "library";
  entry.key = key;
  entry.payload = BgfaArchive(inner);
  return entry;
}

std::string ArchiveOf(std::vector<BgfaEntry> entries) {
  BgfaPlan plan;
  plan.entries = std::move(entries);
  return BgfaArchive(plan);
}

// Maps each picture index to the first index with the same content: 3 repeats 0, 6 repeats 1 and 9
// repeats 4. DistinctCreateTeamPictures lists the distinct values by hand and must change along
// with this table.
constexpr uint32_t kCreateTeamSources[10] = {0, 1, 2, 0, 4, 5, 1, 7, 8, 4};

}  // namespace

std::string TeamLogoPicture(uint32_t team) { return "team" + std::to_string(team) + Bytes(team, 600); }

std::string CreateTeamPicture(uint32_t index) {
  // There is no range check: `index` must be below 10.
  const uint32_t source = kCreateTeamSources[index];
  return "created" + std::to_string(source) + Bytes(100 + source, 500);
}

std::vector<std::string> DistinctCreateTeamPictures() {
  std::vector<std::string> out;
  for (uint32_t source : {0u, 1u, 2u, 4u, 5u, 7u, 8u}) {
    out.push_back("created" + std::to_string(source) + Bytes(100 + source, 500));
  }
  return out;
}

void AddDravik09Files(XdvdfsWriter& writer, const Dravik09Disc& disc) {
  writer.AddDefaultXex(kTitleGameB09);
  std::vector<BgfaEntry> interface_entries = {Named("ion\\krl\\menus\\main", "menus")};
  if (disc.with_team_library) {
    std::vector<BgfaEntry> teams;
    // Teams 0, 3, 6 and so on are packed with zlib and the others stored plain, so a reader meets
    // both forms in one library.
    for (uint32_t team = 0; team <= 32; ++team) teams.push_back(PictureEntry(team, TeamLogoPicture(team), team % 3 == 0));
    interface_entries.push_back(Nested(disc.team_library_key, teams));
  }
  std::vector<BgfaEntry> fe2ig_entries = {Named("ion\\krl\\art\\front", "front end")};
  if (disc.with_create_team_library) {
    std::vector<BgfaEntry> created;
    // Odd indexes are packed, so each repeat is held in the other form than its first appearance
    // (3 packed, 0 plain). Their stored bytes differ, and the pictures match only once unpacked.
    for (uint32_t i = 0; i < 10; ++i) created.push_back(PictureEntry(200 + i, CreateTeamPicture(i), i % 2 == 1));
    fe2ig_entries.push_back(Nested(disc.create_team_library_key, created));
  }
  writer.AddFile("qkl_interface.ast", ArchiveOf(interface_entries));
  writer.AddFile("qkl_fe2ig.ast", ArchiveOf(fe2ig_entries));
  writer.AddFile("media/movie.bik", std::string(5000, 'm'));
}

void AddVosk13Files(XdvdfsWriter& writer) {
  writer.AddDefaultXex(kTitleGameA13);
  writer.AddFile("qkl_fe2ig.AST", ArchiveOf({Named(kVosk13Fe2igEntry, Bytes(13, 20000))}));
  writer.AddFile("qkl_boot.AST", ArchiveOf({Named(kVosk13BootEntry, Bytes(14, 3000))}));
}

std::string Vosk07LogoFile() {
  TerfLibrary library;
  for (uint32_t i = 0; i < 324; ++i) {
    TerfEntry entry;
    // Entries below 204 keep the default TerfEntry, yet are still added so that the logos land at
    // indexes 204 to 323.
    if (i >= 204) {
      LogoEntry logo;
      std::string packed = Bytes(i, 8192);
      logo.pixel_stream = EncodePixelStream(packed, true);
      // The sum wraps at 256, giving neighbouring logos different palettes: entry 204 starts at
      // 1428 mod 256 = 148.
      for (size_t c = 0; c < logo.palette.size(); ++c) logo.palette[c] = uint8_t(i * 7 + c);
      entry.stored = LogoEntryBytes(logo);
    }
    library.entries.push_back(entry);
  }
  return TerfFile(library);
}

IsoPlan Vosk07Plan() {
  IsoPlan plan;
  plan.root.children = {IsoFile("SLUS_296.83;1", "serial"),
                        IsoFolder("DATA", {IsoFile("UIS_TMLO.DAT;1", Vosk07LogoFile()),
                                           IsoFile("OTHER.DAT;1", "other")})};
  return plan;
}

void WriteInstalledArchives(const std::filesystem::path& game, bool with_interface) {
  std::filesystem::create_directories(game / "game");
  WriteWholeFile(game / "game" / "qkl_fe2ig.AST", ArchiveOf({Named("ion\\vosk\\art\\logos", "installed logos")}));
  // Without the interface archive nothing is written for it, but one already in the folder is not
  // removed.
  if (with_interface) {
    WriteWholeFile(game / "game" / "qkl_interface.AST", ArchiveOf({Named("ion\\vosk\\menus", "installed menus")}));
  }
}

}  // namespace testkit
