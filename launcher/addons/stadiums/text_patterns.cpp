/*
 * Finds and replaces parts of the stadium settings texts with plain forward scans. ShadowValues
 * and ReplaceShadowValues share ShadowPrefixEnd, which says where a value begins, but differ when
 * the closing quote is lacking: the first stops, the second takes the rest of the text. Each scan
 * moves on from where the last match ended, or one character further after a failed start.
 */
#include "launcher/addons/stadiums/text_patterns.h"

namespace addons {
namespace {

constexpr std::string_view kParent = "Parent name";
constexpr std::string_view kStadium = "Stadium";
constexpr std::string_view kShadow = "StadiumShadowBoundingBox__X__Y__Z\"";
constexpr std::string_view kValue = "value=\"";

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
bool IsWord(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Returns `at` itself when there is no blank, which ShadowPrefixEnd uses to tell that none was
// there.
size_t SkipSpaces(std::string_view text, size_t at) {
  while (at < text.size() && IsSpace(text[at])) ++at;
  return at;
}

bool At(std::string_view text, size_t at, std::string_view word) {
  // substr throws for a start past the end, so that is ruled out first.
  return at <= text.size() && text.substr(at, word.size()) == word;
}

// The end of `StadiumShadowBoundingBox__X__Y__Z"\s+value="` starting at
// `at`, or npos.
size_t ShadowPrefixEnd(std::string_view text, size_t at) {
  if (!At(text, at, kShadow)) return std::string_view::npos;
  const size_t after = at + kShadow.size();
  const size_t spaces = SkipSpaces(text, after);
  if (spaces == after || !At(text, spaces, kValue)) return std::string_view::npos;
  return spaces + kValue.size();
}

}  // namespace

std::optional<std::string> SizeClass(std::string_view text) {
  for (size_t at = text.find(kParent); at != std::string_view::npos;
       at = text.find(kParent, at + 1)) {
    size_t p = SkipSpaces(text, at + kParent.size());
    if (p >= text.size() || text[p] != '=') continue;
    p = SkipSpaces(text, p + 1);
    if (p >= text.size() || text[p] != '"') continue;
    const size_t start = p + 1;
    // The lazy group: the shortest word run of at least one character that
    // "Stadium" follows. A run can't hold the opening quote of a later
    // "Parent name", so the runs scanned from different starts never overlap.
    for (size_t end = start; end < text.size() && IsWord(text[end]); ++end) {
      // Looks behind the current character, so the group has at least one. In "midStadium" the
      // test first holds at the d and gives "mid".
      if (At(text, end + 1, kStadium)) return std::string(text.substr(start, end + 1 - start));
    }
  }
  return std::nullopt;
}

std::vector<std::string> ShadowValues(std::string_view text) {
  std::vector<std::string> values;
  size_t at = text.find(kShadow);
  while (at != std::string_view::npos) {
    const size_t start = ShadowPrefixEnd(text, at);
    size_t next = at + 1;
    if (start != std::string_view::npos) {
      const size_t quote = text.find('"', start);
      if (quote == std::string_view::npos) break;  // no later match can close either
      // An empty value is no match, and the search goes on just after this start.
      if (quote > start) {
        values.emplace_back(text.substr(start, quote - start));
        next = quote + 1;
      }
    }
    at = text.find(kShadow, next);
  }
  return values;
}

std::string ReplaceShadowValues(std::string_view text, std::string_view values) {
  std::string out;
  size_t copied = 0;
  size_t at = text.find(kShadow);
  while (at != std::string_view::npos) {
    const size_t start = ShadowPrefixEnd(text, at);
    size_t next = at + 1;
    // There must be at least one character to replace, be it closed by a quote or not.
    if (start != std::string_view::npos && start < text.size() && text[start] != '"') {
      size_t end = text.find('"', start);
      if (end == std::string_view::npos) end = text.size();
      out.append(text.substr(copied, start - copied));
      out.append(values);
      // The closing quote is left for the next copy: value="1 2" with "9" copies up to the opening
      // quote, adds 9 and goes on from the closing one.
      copied = end;
      next = end;
    }
    at = text.find(kShadow, next);
  }
  out.append(text.substr(copied));
  return out;
}

}  // namespace addons
