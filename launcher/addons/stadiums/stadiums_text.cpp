/*
 * Turns the decoded stadiums' table into the text of stadiums.txt. StadiumsText indexes the rows
 * by code, walks StadiumNames, whose order is the order of the output, and edits a copy of each
 * row before FieldLine writes its cells. A stadium without a row or without a game A code ends the
 * whole run through Fail, so no partial text is returned.
 */
#include "launcher/addons/stadiums/stadiums_text.h"

#include "launcher/addons/archive/addons_error.h"
#include "launcher/addons/stadiums/real_text.h"
#include "launcher/addons/state/catalogue.h"

namespace addons {
namespace {

// Indexed by column type: 0 is s, 1 is b, 2 and 3 are both i, 4 is f.
constexpr char kTypeLetters[] = "sbiif";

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

std::map<std::string, TdbRow> IndexByCode(const TdbTable& table) {
  std::map<std::string, TdbRow> index;
  for (const TdbRow& row : table.rows) index[Cell(row, "AATS").text] = row;  // later rows win
  return index;
}

std::string StadiumsText(const TdbTable& table) {
  const std::map<std::string, TdbRow> index = IndexByCode(table);
  std::string text;
  for (const StadiumName& stadium : StadiumNames) {
    const auto found = index.find(stadium.code);
    if (found == index.end()) Fail(std::string("a stadium is missing: ") + stadium.code);
    // A copy, so the ids and codes set below leave the index as it was read.
    TdbRow row = found->second;
    const std::string game_a = GameACode(stadium.code);
    const auto new_id = NewStadiumIds.find(stadium.code);
    if (new_id != NewStadiumIds.end()) {
      // Both ids change together, and before the heading is written, because the heading takes its
      // number from DIGS.
      row["DIUS"].integer = new_id->second;
      row["DIGS"].integer = new_id->second;
    }
    row["DILF"].text = game_a;
    row["AATS"].text = row["DILF"].text;
    text += "stadium " + std::to_string(Cell(row, "DIGS").integer) + " " + stadium.name + "\n";
    for (const TdbColumn& column : table.columns) {
      // DIGS already stands in the heading line. Cells set above appear only if the table has a
      // column of that name.
      if (column.name != "DIGS") text += FieldLine(column, Cell(row, column.name));
    }
  }
  return text;
}

}  // namespace addons
