// The build tool's standard output: lines ended by a line feed (carriage
// returns before it ignored); "P " + progress number + one separator + text,
// "E " + an error text; any other line ignored.
#pragma once
#include <cstddef>
#include <functional>
#include <string>

struct ToolLine {
  enum Kind { kOther, kProgress, kError };
  Kind kind = kOther;
  float progress = 0;
  std::string text;
};

// One line without its line feed; carriage returns at its end are dropped.
ToolLine ParseToolLine(std::string line);

// The longest line the splitter holds: a tool that never writes a line feed
// gets its output cut into lines of this size, so the held text can't grow
// without bound.
constexpr size_t kMaxToolLineBytes = 64 * 1024;

// Splits the output into lines as pieces arrive. Text after the last line
// feed is held until more comes, and never shown when the output ends; a
// line longer than kMaxToolLineBytes is cut there.
class ToolLineSplitter {
 public:
  void Feed(const char* data, size_t n, const std::function<void(const ToolLine&)>& on_line);

 private:
  std::string pending_;
};
