// The three searches of the stadium settings texts, matched by hand with
// the meaning of these ECMAScript patterns (\s: blank, tab, line feed,
// vertical tab, form feed, carriage return; \w: letters, digits, '_'):
//   size:        Parent name\s*=\s*"(\w+?)Stadium          (first match)
//   shadow:      StadiumShadowBoundingBox__X__Y__Z"\s+value="([^"]+)"
//   replacement: (StadiumShadowBoundingBox__X__Y__Z"\s+value=")[^"]+
// Matches are searched left to right without overlap. Every search runs in
// time linear in the text.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace addons {

// Group 1 of the first size match: the shortest word run before "Stadium".
std::optional<std::string> SizeClass(std::string_view text);

// Group 1 of every shadow match.
std::vector<std::string> ShadowValues(std::string_view text);

// Every replacement match replaced by its group 1 followed by `values`,
// inserted as it is.
std::string ReplaceShadowValues(std::string_view text, std::string_view values);

}  // namespace addons
