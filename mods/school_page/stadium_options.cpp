/*
 * Converts between a shown option and the stored index, treating an addon stadium's index as the
 * word distance from the record's ids to its table entry.
 */
#include "mods/school_page/stadium_options.h"

namespace mods {

uint32_t StadiumOptionOf(uint32_t record, uint32_t k, uint32_t ids, uint32_t m) {
  if (k < 4) return k;
  const uint32_t j = (record + kStadiumIdsOffset + 4u * k - ids) / 4u;
  return j < m ? j + 3 : 0;
}

uint32_t StadiumChoiceFor(uint32_t record, uint32_t v, uint32_t ids, uint32_t m) {
  if (v <= 2) return v;
  if (v < 3 + m) return (ids + 4u * (v - 3) - (record + kStadiumIdsOffset)) / 4u;
  return v % 3;
}

}  // namespace mods
