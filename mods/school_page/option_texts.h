// Option lists the page builds from the game's own option texts: the helmet
// style texts (from the uniform styles' texts) and the logo colours (from the
// colour setting's names).
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace mods {

// The uniform style option whose helmet is helmet style v (1..14) is
// HelmetStyleUniforms[v - 1].
constexpr std::array<uint32_t, 14> HelmetStyleUniforms = {0, 1, 3, 7, 9, 12, 13, 15, 18, 21, 24, 27, 30, 33};

// The 15 helmet style texts: "None", then each uniform style's text cut
// before " Set" and numbered among the consecutive styles of the same text.
// A style without a text is "Helmet".
std::vector<std::string> HelmetStyleTexts(std::span<const std::optional<std::string>> uniform_texts);

// The colour of each of the colour setting's options, by its name in the
// colour table (ASCII case ignored); an unknown name takes the table's row of
// its option number up to 25, beyond that grey.
std::vector<uint32_t> LogoColoursOfNames(std::span<const std::optional<std::string>> names);

}  // namespace mods
