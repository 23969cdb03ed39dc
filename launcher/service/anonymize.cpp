#include "launcher/service/anonymize.h"

#include <algorithm>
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

std::string Env(const char* name) { return EnvText(name).value_or(std::string()); }

constexpr size_t kShortest = 3;

}  // namespace

void ReplaceIgnoringCase(std::string& text, const std::string& needle, const std::string& replacement) {
  if (needle.empty()) return;
  const std::string lower_text = LowerAscii(text);
  const std::string lower_needle = LowerAscii(needle);
  std::string out;
  size_t pos = 0;
  for (;;) {
    const size_t hit = lower_text.find(lower_needle, pos);
    if (hit == std::string::npos) break;
    out.append(text, pos, hit - pos);
    out += replacement;
    pos = hit + needle.size();
  }
  out.append(text, pos, std::string::npos);
  text = std::move(out);
}

std::string Anonymize(const std::string& text, const std::filesystem::path& game_folder) {
  std::string out = text;
  std::vector<std::pair<std::string, std::string>> folders;
  if (!game_folder.empty()) folders.emplace_back(WideToUtf8(game_folder.wstring()), "<game folder>");
  folders.emplace_back(Env("USERPROFILE"), "<home>");
  folders.emplace_back(Env("LOCALAPPDATA"), "<local app data>");
  folders.emplace_back(Env("APPDATA"), "<app data>");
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
