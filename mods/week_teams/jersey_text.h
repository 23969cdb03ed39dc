// The jersey front holds about ten characters: a longer text is ended at
// its last blank among positions 3..9, unless the text breaks at position 10
// anyway.
#pragma once
#include <cstddef>
#include <optional>
#include <string_view>

namespace mods {

constexpr size_t kJerseyTextFits = 10;

// The position of the blank to end the text at, or nullopt to leave it whole.
std::optional<size_t> JerseyTextCut(std::string_view text);

}  // namespace mods
