// The stadiums the launcher added (stadiums.txt in the addons folder), read
// once per process and kept until exit, with their texts in guest memory:
// the name, one database update per field line and the text values. Not
// read at all when VOSK_NOADDONS is set.
#pragma once
#include <cstdint>
#include <vector>

namespace mods {

struct StadiumField {
  uint8_t type = 0;     // 's' text, 'f' real, any other letter an integer
  uint32_t query = 0;   // guest address of the update text
  uint32_t text = 0;    // type 's': guest address of the value text
  double number = 0;    // other types: the value
};

struct AddonStadium {
  uint32_t id = 0;      // the value of 'DIGS'
  uint32_t name = 0;    // guest address of the name
  std::vector<StadiumField> fields;
  uint32_t picture = 0;  // 242 unless a DIUS line sets it
};

// Reads the file on the first call (thread-safe) and logs "game mods: %zu
// stadiums of VOSK 13" when it held any; later calls do nothing.
void LoadAddonStadiums();
// The stadiums in file order (loads them first if needed).
const std::vector<AddonStadium>& AddonStadiums();

// The guest address of n + 1 big-endian words: the stadium ids in list
// order, then 0. Made on the first call; later calls answer the same
// address. 0 when the runtime heap had no room.
uint32_t BuildAddonStadiumIds();

}  // namespace mods
