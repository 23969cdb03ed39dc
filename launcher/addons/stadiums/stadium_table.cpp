/*
 * Reads the stadium database from one archive and the picture library from another, and gives back
 * the stadium text and a list of pictures. One table feeds both results: StadiumsText writes it
 * out, and its rows, indexed by code, supply the ids by which the pictures are found.
 */
#include "launcher/addons/stadiums/stadium_table.h"

#include <map>

#include "launcher/addons/archive/addons_error.h"
#include "launcher/addons/archive/byte_routines.h"
#include "launcher/addons/stadiums/database_key.h"
#include "launcher/addons/stadiums/stadiums_text.h"
#include "launcher/addons/state/catalogue.h"

namespace addons {

std::string MakeStadiumTable(const Archive& qkl_boot, const Archive& qkl_fe2ig,
                             std::vector<StadiumPicture>& pictures) {
  const auto database = qkl_boot.keys.find(DatabaseKey());
  if (qkl_boot.entries.empty() || database == qkl_boot.keys.end()) {
    Fail("the database is missing");
  }
  const TdbTable table =
      ReadStadiumsTable(UnpackEntry(qkl_boot, qkl_boot.entries[database->second]));
  const std::string text = StadiumsText(table);

  const std::string name = PictureLibraryName("stadiumselect");
  const Entry* found = FindEntry(qkl_fe2ig, name);
  if (found == nullptr) Fail("a file is missing: " + name);
  const Archive library = qkl_fe2ig.Part(found->offset, found->stored_size);
  if (library.entries.empty()) Fail("a picture library is empty");
  // A picture's key is its id in four little-endian bytes and then a half taken to be the same
  // throughout the library, so the first entry can supply it. Id 100 gives 64 00 00 00 and that
  // half.
  const std::string half_key = library.entries.front().key.substr(4, 4);

  const std::map<std::string, TdbRow> index = IndexByCode(table);
  // Collected apart from `pictures`, so a failure at a later stadium leaves the caller's list as
  // it was.
  std::vector<StadiumPicture> made;
  for (const StadiumName& stadium : StadiumNames) {
    if (std::string(stadium.code).rfind("PRAC", 0) == 0) continue;
    // The disc's own id finds the picture; a new id only names it.
    const uint32_t disc_id = uint32_t(Cell(index.at(stadium.code), "DIUS").integer);
    std::string key;
    AppendLittleEndian(key, disc_id, 4);
    const auto entry = library.keys.find(key + half_key);
    if (entry == library.keys.end()) Fail("a stadium's picture is missing");
    const auto new_id = NewStadiumIds.find(stadium.code);
    made.push_back({new_id != NewStadiumIds.end() ? new_id->second : disc_id,
                    UnpackEntry(library, library.entries[entry->second])});
  }
  pictures.insert(pictures.end(), std::make_move_iterator(made.begin()),
                  std::make_move_iterator(made.end()));
  return text;
}

}  // namespace addons
