// stadiums.txt: the fifteen VOSK 13 stadiums of the catalogue as game A's
// stadium reader takes them. Line-feed lines, per StadiumNames row in order:
//   "stadium DIGS NAME", then one "L NAME VALUE" line per column of the
//   stadiums' table in its order (L from "sbiif" by type), leaving out DIGS,
//   empty texts, zero numbers and reals of +-0.0; DYCS is written as DIYC;
//   reals as real_text.h writes them.
#pragma once
#include <string>
#include <vector>

#include "launcher/addons/archive/archive.h"
#include "launcher/addons/pictures/picture_library.h"
#include "launcher/addons/stadiums/tdb_table.h"

namespace addons {

// The text of the table's stadiums, with game A's ids (NewStadiumIds) and
// codes (StadiumCodes). Fails "a stadium is missing: CODE" and "unknown
// stadium".
std::string StadiumsText(const TdbTable& table);

// stadiums.txt from the database in `qkl_boot` (found by DatabaseKey()),
// and the stadium-select pictures of the thirteen stadiums that aren't
// practice fields, from `qkl_fe2ig`, appended to `pictures` (keyed by the
// disc's own DIUS, listed under the new id where there is one). Fails "the
// database is missing", the table's and the text's messages, "a file is
// missing: NAME", "a picture library is empty" and "a stadium's picture is
// missing"; `pictures` is then unchanged.
std::string MakeStadiumTable(const Archive& qkl_boot, const Archive& qkl_fe2ig,
                             std::vector<StadiumPicture>& pictures);

}  // namespace addons
