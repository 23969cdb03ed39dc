// ParseStadiumLines on any bytes as stadiums.txt, held in a string of
// exactly its size: every field it keeps has a tag the query text can hold
// and one of the three places, and every stadium has the name and fields it
// was given.
#include <cstddef>
#include <cstdint>
#include <string>

#include "mods/addon_stadiums/stadium_lines.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  for (const mods::StadiumEntry& s : mods::ParseStadiumLines(text)) {
    if (s.name.find('\n') != std::string::npos) __builtin_trap();
    for (const mods::StadiumLine& f : s.fields) {
      // "update 'DATS' set '" TAG "' = " P " where 'DIGS' = \x85\n"
      if (f.query.size() != 19 + 4 + 4 + 1 + 18) __builtin_trap();
      for (size_t i = 19; i < 23; ++i) {
        const unsigned char c = static_cast<unsigned char>(f.query[i]);
        if (c < 32 || c > 126 || c == '\'') __builtin_trap();
      }
      if (f.query != mods::StadiumUpdateQuery(f.type, f.query.substr(19, 4))) __builtin_trap();
    }
  }
  return 0;
}
