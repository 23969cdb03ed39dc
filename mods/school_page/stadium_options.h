// The stadium setting with addon stadiums: options 0..2 are the school's own
// three stadiums (record words +380, +384, +388), options 3.. the addon
// stadiums. The game indexes the stadium id words from record +380 by the
// record's +72 word, so an addon stadium is chosen by the index that reaches
// its id in the addon id table. All arithmetic wraps as the game's u32 does.
#pragma once
#include <cstdint>

namespace mods {

constexpr uint32_t kStadiumChoiceOffset = 72;
constexpr uint32_t kStadiumIdsOffset = 380;

// The option of the record's +72 word `k` (record and ids are guest addresses,
// m the number of addon stadiums).
uint32_t StadiumOptionOf(uint32_t record, uint32_t k, uint32_t ids, uint32_t m);
// The +72 word that selects option v.
uint32_t StadiumChoiceFor(uint32_t record, uint32_t v, uint32_t ids, uint32_t m);

}  // namespace mods
