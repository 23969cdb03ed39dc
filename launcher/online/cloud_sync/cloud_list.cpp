/*
 * Cuts the relay's answer into lines and each line into blank-separated fields, with a position
 * that the helpers move along. The first line decides whether the answer is a list at all; a bad
 * line after it costs only its own entry.
 */
#include "launcher/online/cloud_sync/cloud_list.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>

#include "launcher/online/bundles/save_key.h"

namespace {

// isspace is undefined for negative values, which bytes from 0x80 up have where char is signed.
bool IsBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

void SkipBlanks(const std::string& line, size_t* pos) {
  while (*pos < line.size() && IsBlank(line[*pos])) ++*pos;
}

// The next field; empty at the end of the line.
std::string Field(const std::string& line, size_t* pos) {
  SkipBlanks(line, pos);
  const size_t start = *pos;
  while (*pos < line.size() && !IsBlank(line[*pos])) ++*pos;
  return line.substr(start, *pos - start);
}

bool ToInt64(const std::string& text, int64_t* value) {
  if (text.empty()) return false;
  // strtoll reports overflow only through errno and doesn't clear it on success.
  errno = 0;
  char* end = nullptr;
  const long long v = std::strtoll(text.c_str(), &end, 10);
  // The whole field must be used up, so "12x" is refused rather than read as 12.
  if (errno != 0 || end != text.c_str() + text.size()) return false;
  *value = v;
  return true;
}

}  // namespace

bool ParseCloudList(const std::string& answer, CloudList* list) {
  // Cleared before the header check, so a refused answer leaves no old entries behind.
  list->clear();
  size_t line_start = 0;
  bool first = true;
  // With <= an empty answer still reaches the header check and fails there.
  while (line_start <= answer.size()) {
    size_t line_end = answer.find('\n', line_start);
    if (line_end == std::string::npos) line_end = answer.size();
    const std::string line = answer.substr(line_start, line_end - line_start);
    line_start = line_end + 1;
    if (first) {
      if (line.size() < 6 || line.compare(0, 6, "cloud ") != 0) return false;
      first = false;
      continue;
    }
    size_t pos = 0;
    int64_t number = 0;
    int64_t time = 0;
    Field(line, &pos);
    const std::string hash = Field(line, &pos);
    // Each Field call moves pos, so the order of these tests is the order of the fields. The
    // number before the time must be valid but isn't kept.
    if (hash.empty() || !ToInt64(Field(line, &pos), &number) || !ToInt64(Field(line, &pos), &time)) continue;
    // The key is the rest of the line after the blanks that end the time.
    SkipBlanks(line, &pos);
    const std::string key = line.substr(pos);
    if (!IsValidSaveKey(key)) continue;
    (*list)[key] = CloudEntry{hash, time};
  }
  return !first;
}
