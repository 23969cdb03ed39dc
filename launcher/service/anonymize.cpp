/*
 * Replaces the user's folders and names in a text with markers, and shortens text without breaking
 * UTF-8 characters. Anonymize gathers the values from the game folder and the environment, then
 * runs ReplaceIgnoringCase over one working copy for each of them. The order matters: longer
 * folders go before shorter ones, and folders before bare names.
 */
#include "launcher/service/anonymize.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "launcher/shell/folders/environment.h"
#include "runtime/log/text_convert.h"

namespace {

std::string LowerAscii(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

// An unset variable becomes empty text, which the length tests in Anonymize then skip.
std::string Env(const char* name) { return EnvText(name).value_or(std::string()); }

// A very short name would match inside ordinary words: "al" would turn "also" into "<user>so".
constexpr size_t kShortest = 3;

}  // namespace

// Finds the needle's first byte in both cases with memchr and compares the
// rest in place: no lower-case copy of the text, and no new text at all when
// the needle isn't there.
void ReplaceIgnoringCase(std::string& text, const std::string& needle, const std::string& replacement) {
  // An empty needle has no first byte to search for, and one longer than the text would put
  // last_start before begin.
  if (needle.empty() || needle.size() > text.size()) return;
  const std::string lower_needle = LowerAscii(needle);
  const char first_lower = lower_needle[0];
  const char first_upper = (first_lower >= 'a' && first_lower <= 'z') ? static_cast<char>(first_lower - 'a' + 'A')
                                                                      : first_lower;
  const char* const begin = text.data();
  const char* const end = begin + text.size();
  const char* const last_start = end - needle.size();
  auto find_first = [&](const char* from, char c) -> const char* {
    // After a match near the end, from can lie past the last place where the needle still fits;
    // the length below would then wrap around.
    if (from > last_start) return nullptr;
    return static_cast<const char*>(std::memchr(from, c, static_cast<size_t>(last_start - from) + 1));
  };
  auto rest_matches = [&](const char* at) {
    for (size_t i = 1; i < lower_needle.size(); ++i) {
      char c = at[i];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      if (c != lower_needle[i]) return false;
    }
    return true;
  };
  std::string out;
  bool replaced = false;
  const char* copied = begin;  // text before this is in out already
  // Two cursors hold the next lower-case and upper-case candidate. When the first byte isn't a
  // letter, one cursor is enough and the other stays null.
  const char* next_lower = find_first(begin, first_lower);
  const char* next_upper = first_upper == first_lower ? nullptr : find_first(begin, first_upper);
  while (next_lower || next_upper) {
    const char* hit = !next_upper ? next_lower : !next_lower ? next_upper : std::min(next_lower, next_upper);
    const char* resume = hit + 1;
    if (rest_matches(hit)) {
      if (!replaced) out.reserve(text.size());
      replaced = true;
      out.append(copied, hit);
      out += replacement;
      copied = hit + needle.size();
      // The search goes on behind the match in the original text. The replacement is written only
      // to out, so it is never searched.
      resume = copied;
    }
    // A cursor is searched again only once resume has passed it. Each one therefore moves forward
    // only, and memchr reads no byte twice for the same case.
    if (next_lower && next_lower < resume) next_lower = find_first(resume, first_lower);
    if (next_upper && next_upper < resume) next_upper = find_first(resume, first_upper);
  }
  if (!replaced) return;
  out.append(copied, end);
  text = std::move(out);
}

std::string Anonymize(const std::string& text, const std::filesystem::path& game_folder) {
  std::string out = text;
  std::vector<std::pair<std::string, std::string>> folders;
  if (!game_folder.empty()) folders.emplace_back(WideToUtf8(game_folder.wstring()), "<game folder>");
  folders.emplace_back(Env("USERPROFILE"), "<home>");
  folders.emplace_back(Env("LOCALAPPDATA"), "<local app data>");
  folders.emplace_back(Env("APPDATA"), "<app data>");
  // LOCALAPPDATA usually lies inside USERPROFILE. With the shorter one replaced first, the text
  // would read "<home>\AppData\Local" and the longer value would no longer match.
  std::stable_sort(folders.begin(), folders.end(),
                   [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
  for (const auto& [value, marker] : folders) {
    if (value.size() < kShortest) continue;
    std::string backslashed = value, slashed = value;
    std::replace(backslashed.begin(), backslashed.end(), '/', '\\');
    std::replace(slashed.begin(), slashed.end(), '\\', '/');
    ReplaceIgnoringCase(out, backslashed, marker);
    ReplaceIgnoringCase(out, slashed, marker);
  }
  // Names come after the folders because a user name is often part of a folder path; replacing it
  // first would keep the whole path from matching.
  const std::pair<const char*, const char*> names[] = {{"USERNAME", "<user>"},
                                                       {"USER", "<user>"},
                                                       {"COMPUTERNAME", "<pc>"},
                                                       {"HOSTNAME", "<pc>"},
                                                       {"USERDOMAIN", "<user>"}};
  for (const auto& [variable, marker] : names) {
    const std::string value = Env(variable);
    if (value.size() >= kShortest) ReplaceIgnoringCase(out, value, marker);
  }
  return out;
}

void CutToCharacterBoundary(std::string& text, size_t max_bytes) {
  if (text.size() <= max_bytes) return;
  // text[cut] is the first byte to be dropped. While it is a continuation byte, cut steps back to
  // the lead byte, which is dropped too: "K\xC3\xA4" cut to 2 bytes leaves "K".
  size_t cut = max_bytes;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  text.resize(cut);
}
