/*
 * Gathers logo pictures from two nested libraries into one list of records, then lays that list
 * out as the bytes of logos09.bin. Team logos take their id from the entry's key, create-a-team
 * pictures from their place among the distinct ones.
 */
#include "launcher/addons/disc_use/pro_logos.h"

#include <optional>

#include "launcher/addons/archive/addons_error.h"
#include "launcher/addons/archive/byte_routines.h"

namespace addons {
namespace {

// The nested library stored under `key`, if the archive has one.
std::optional<Archive> Library(const Archive& archive, std::string_view key) {
  const auto found = archive.keys.find(std::string(key));
  if (found == archive.keys.end()) return std::nullopt;
  const Entry& entry = archive.entries[found->second];
  return archive.Part(entry.offset, entry.stored_size);
}

void AppendU32(std::string& out, uint32_t value) {
  // Shifting gives the lowest byte first on any machine: 324 becomes 44 01 00 00 in hexadecimal.
  for (int i = 0; i < 4; ++i) out.push_back(char(uint8_t(value >> (8 * i))));
}

}  // namespace

std::vector<ProLogo> ProLogoRecords(const Archive& interface_archive, const Archive& fe2ig_archive,
                                    std::string_view team_library_key,
                                    std::string_view create_team_library_key) {
  std::vector<ProLogo> records;
  if (std::optional<Archive> teams = Library(interface_archive, team_library_key)) {
    for (const Entry& entry : teams->entries) {
      const uint64_t team = ReadNumber(entry.key, 0, 4);
      // Skipped before unpacking; this also keeps team ids within 324 to 355, below the first
      // create-a-team id.
      if (team >= kKrlTeams) continue;
      records.push_back({kFirstKrlLogoId + uint32_t(team), kKrlTeamLogo, UnpackEntry(*teams, entry)});
    }
  }
  if (std::optional<Archive> created = Library(fe2ig_archive, create_team_library_key)) {
    std::vector<std::string> kept;
    for (const Entry& entry : created->entries) {
      std::string picture = UnpackEntry(*created, entry);
      bool seen = false;
      // Compares unpacked content, so a compressed copy of an earlier picture counts as a repeat.
      for (const std::string& earlier : kept) {
        if (earlier.size() == picture.size() && earlier == picture) {
          seen = true;
          break;
        }
      }
      if (!seen) kept.push_back(std::move(picture));
    }
    // Ids count the kept pictures, not the table entries: A, B, A, C gives 356, 357 and 358.
    for (size_t i = 0; i < kept.size(); ++i) {
      records.push_back({kFirstCreateTeamLogoId + uint32_t(i), kCreateTeamLogo, std::move(kept[i])});
    }
  }
  if (records.empty()) Fail("its logos weren't found");
  return records;
}

std::string Logos09Bytes(const std::vector<ProLogo>& records) {
  // 8 bytes for the magic and count, 12 for each record's three fields: pictures of 3 and 2 bytes
  // give 8 + 15 + 14 = 37.
  size_t total = 8;
  for (const ProLogo& record : records) {
    if (record.picture.size() > 0xFFFFFFFFu) Fail("it is damaged");
    total += 12 + record.picture.size();
  }
  std::string out;
  out.reserve(total);
  out.append(kLogos09Magic, 4);
  AppendU32(out, uint32_t(records.size()));
  for (const ProLogo& record : records) {
    AppendU32(out, record.id);
    AppendU32(out, record.kind);
    AppendU32(out, uint32_t(record.picture.size()));
    out += record.picture;
  }
  return out;
}

}  // namespace addons
