// stadiums.txt: the fifteen VOSK 13 stadiums of the catalogue as game A's
// stadium reader takes them. Line-feed lines, per StadiumNames row in order:
//   "stadium DIGS NAME", then one "L NAME VALUE" line per column of the
//   stadiums' table in its order (L from "sbiif" by type), leaving out DIGS,
//   empty texts, zero numbers and reals of +-0.0; DYCS is written as DIYC;
//   reals as real_text.h writes them.
#pragma once
#include <map>
#include <string>

#include "launcher/addons/stadiums/tdb_table.h"

namespace addons {

// The rows by the text of their AATS cell (the stadium's code); of two rows
// of one code the later.
std::map<std::string, TdbRow> IndexByCode(const TdbTable& table);

// The text of the table's stadiums, with game A's ids (NewStadiumIds) and
// codes (StadiumCodes). Fails "a stadium is missing: CODE" and "unknown
// stadium".
std::string StadiumsText(const TdbTable& table);

}  // namespace addons
