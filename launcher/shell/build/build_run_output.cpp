#include "launcher/shell/build/build_run_output.h"

#include <cstdlib>

ToolLine ParseToolLine(std::string line) {
  ToolLine parsed;
  while (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.size() < 2 || line[1] != ' ') return parsed;
  if (line[0] == 'P') {
    parsed.kind = ToolLine::kProgress;
    const char* start = line.c_str() + 2;
    char* end = nullptr;
    parsed.progress = std::strtof(start, &end);
    // The cards show whole percents: a number outside 0 to 1 (or not a
    // number, "nan") from a faulty tool is kept inside that range.
    if (!(parsed.progress >= 0.0f)) parsed.progress = 0.0f;
    if (parsed.progress > 1.0f) parsed.progress = 1.0f;
    // The text starts after the one separator character that follows the number.
    const size_t after = static_cast<size_t>(end - line.c_str()) + 1;
    if (after < line.size()) parsed.text = line.substr(after);
  } else if (line[0] == 'E') {
    parsed.kind = ToolLine::kError;
    parsed.text = line.substr(2);
  }
  return parsed;
}

void ToolLineSplitter::Feed(const char* data, size_t n, const std::function<void(const ToolLine&)>& on_line) {
  pending_.append(data, n);
  size_t start = 0;
  for (;;) {
    const size_t lf = pending_.find('\n', start);
    const size_t end = lf == std::string::npos ? pending_.size() : lf;
    if (end - start >= kMaxToolLineBytes) {  // cut, with or without a line feed
      on_line(ParseToolLine(pending_.substr(start, kMaxToolLineBytes)));
      start += kMaxToolLineBytes;
      continue;
    }
    if (lf == std::string::npos) break;
    on_line(ParseToolLine(pending_.substr(start, lf - start)));
    start = lf + 1;
  }
  pending_.erase(0, start);
}
