// Whether any font has had its star drawn (set once, never cleared): the
// matchup texts mark the CHAMP team with code 164 from then on, with "*"
// before.
#pragma once

namespace mods {

bool StarGlyphDrawn();

}  // namespace mods
