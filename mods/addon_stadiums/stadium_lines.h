// The lines of stadiums.txt (line-feed separated, written by the launcher):
//   "stadium ID NAME" starts a stadium (NAME to the end of the line, may be
//   empty or hold blanks);
//   "L TAG VALUE" is a field of the last stadium: L the type letter ('s'
//   text, 'f' real, any other an integer), TAG the 4-character column tag
//   as the database stores it, VALUE from character 7 on.
// Each field becomes an update of the stadiums table 'DATS' whose two
// arguments are the value and the stadium id. Format code: no file access.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mods {

constexpr uint32_t kDefaultStadiumPicture = 242;

struct StadiumLine {
  char type = 0;
  std::string query;  // "update 'DATS' set 'TAG' = P where 'DIGS' = \x85\n"
  std::string text;   // type 's': the value text
  double number = 0;  // other types: the value as atof reads it
};

struct StadiumEntry {
  uint32_t id = 0;
  std::string name;
  std::vector<StadiumLine> fields;
  uint32_t picture = kDefaultStadiumPicture;  // set by a DIUS line
};

// The stadiums of the file's text, in file order. Lines before the first
// stadium, lines shorter than 8 characters, lines without blanks at 1 and 6
// and lines whose tag holds a quote or a byte outside 32 .. 126 (the query
// language's argument places are bytes 0x82 .. 0x8D) are skipped.
std::vector<StadiumEntry> ParseStadiumLines(std::string_view text);

// The update text of a field: P is 0x88 (text) for 's', 0x86 (real) for 'f',
// 0x85 (integer) otherwise.
std::string StadiumUpdateQuery(char type, std::string_view tag);

}  // namespace mods
