/*
 * Splits the raw text of two test hooks into typed values, with no way to escape a separator.
 */
#include "launcher/shell/settings/test_hooks.h"

#include "runtime/log/text_convert.h"

std::vector<std::filesystem::path> SplitDiscList(const std::string& list) {
  std::vector<std::filesystem::path> out;
  size_t start = 0;
  // start may equal the size: "a;" leaves an empty last piece, which is skipped, and start then
  // passes the size.
  while (start <= list.size()) {
    size_t end = list.find(';', start);
    if (end == std::string::npos) end = list.size();
    if (end > start) out.emplace_back(Utf8ToWide(list.substr(start, end - start)));
    start = end + 1;
  }
  return out;
}

std::optional<TestAccount> ParseTestAccount(const std::string& text) {
  const size_t bar1 = text.find('|');
  if (bar1 == std::string::npos) return std::nullopt;
  const size_t bar2 = text.find('|', bar1 + 1);
  if (bar2 == std::string::npos) return std::nullopt;
  TestAccount a;
  a.email = text.substr(0, bar1);
  // In "a||b" the bars are at 1 and 2, so the length is 0 and the username empty.
  a.username = text.substr(bar1 + 1, bar2 - bar1 - 1);
  a.password = text.substr(bar2 + 1);  // a password may hold bars itself
  return a;
}
