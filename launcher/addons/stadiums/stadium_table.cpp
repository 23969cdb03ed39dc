#include "launcher/addons/stadiums/stadium_table.h"

#include <map>

#include "launcher/addons/archive/addons_error.h"
#include "launcher/addons/archive/byte_routines.h"
#include "launcher/addons/stadiums/database_key.h"
#include "launcher/addons/stadiums/real_text.h"
#include "launcher/addons/state/catalogue.h"

namespace addons {
namespace {

constexpr char kTypeLetters[] = "sbiif";

std::map<std::string, TdbRow> IndexByCode(const TdbTable& table) {
  std::map<std::string, TdbRow> index;
  for (const TdbRow& row : table.rows) index[Cell(row, "AATS").text] = row;  // later rows win
  return index;
}

// The field line of one column, or nothing for an empty value.
std::string FieldLine(const TdbColumn& column, const TdbValue& value) {
  std::string text;
  if (column.type <= 1) {
    if (value.text.empty()) return "";
    text = value.text;
  } else if (column.type == 4) {
    if (value.real == 0.0) return "";  // -0.0 too
    text = RealText(value.real);
  } else {
    if (value.integer == 0) return "";
    text = std::to_string(value.integer);
  }
  const char letter = kTypeLetters[column.type < 4 ? column.type : 4];
  const std::string name = column.name == "DYCS" ? "DIYC" : column.name;
  return std::string(1, letter) + " " + name + " " + text + "\n";
}

const char* GameACode(const std::string& code) {
  for (const StadiumCode& pair : StadiumCodes) {
    if (code == pair.vosk13) return pair.game_a;
  }
  Fail("unknown stadium");
}

}  // namespace

std::string StadiumsText(const TdbTable& table) {
  const std::map<std::string, TdbRow> index = IndexByCode(table);
  std::string text;
  for (const StadiumName& stadium : StadiumNames) {
    const auto found = index.find(stadium.code);
    if (found == index.end()) Fail(std::string("a stadium is missing: ") + stadium.code);
    TdbRow row = found->second;
    const std::string game_a = GameACode(stadium.code);
    const auto new_id = NewStadiumIds.find(stadium.code);
    if (new_id != NewStadiumIds.end()) {
      row["DIUS"].integer = new_id->second;
      row["DIGS"].integer = new_id->second;
    }
    row["DILF"].text = game_a;
    row["AATS"].text = row["DILF"].text;
    text += "stadium " + std::to_string(Cell(row, "DIGS").integer) + " " + stadium.name + "\n";
    for (const TdbColumn& column : table.columns) {
      if (column.name != "DIGS") text += FieldLine(column, Cell(row, column.name));
    }
  }
  return text;
}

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
  const std::string half_key = library.entries.front().key.substr(4, 4);

  const std::map<std::string, TdbRow> index = IndexByCode(table);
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
