/*
 * Picks where a long jersey text ends, testing the size first so that position 10 exists before it
 * is read.
 */
#include "mods/week_teams/jersey_text.h"

namespace mods {

std::optional<size_t> JerseyTextCut(std::string_view text) {
  constexpr size_t kLowestCut = 3;
  if (text.size() <= kJerseyTextFits || text[kJerseyTextFits] == ' ') return std::nullopt;
  for (size_t p = kJerseyTextFits - 1; p >= kLowestCut; --p) {
    if (text[p] == ' ') return p;
  }
  return std::nullopt;
}

}  // namespace mods
