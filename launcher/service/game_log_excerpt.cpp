/*
 * Reads a game's log once from start to end and builds the excerpt from two collections filled on
 * the way: a sliding window of the last lines, and the first few lines that tell of graphics. Each
 * line is cut if too long before it enters either. Line numbers decide at the end which chosen
 * lines the window doesn't already show.
 */
#include "launcher/service/game_log_excerpt.h"

#include <deque>
#include <fstream>
#include <utility>
#include <vector>

#include "launcher/service/anonymize.h"

namespace {

constexpr size_t kMaxLineBytes = 300;
constexpr size_t kMaxChosen = 16;

bool DescribesGraphics(const std::string& line) {
  // Comes before the word search, since such a line can also hold "Wine" and would use up one of
  // the 16 places.
  if (line.find("frames presented") != std::string::npos) return false;
  for (const char* word : {"host video:", "scaled screen", "Wine", "full screen"}) {
    if (line.find(word) != std::string::npos) return true;
  }
  return false;
}

// A long line loses its end; anonymised first, so that a path or a name the
// cut would split is never left half in the report, and cut where no UTF-8
// character is split.
void CutLongLine(std::string& line, const std::filesystem::path& game_folder) {
  line = Anonymize(line, game_folder);
  if (line.size() <= kMaxLineBytes) return;
  CutToCharacterBoundary(line, kMaxLineBytes);
  // Added after the cut, so a cut line can reach 304 bytes.
  line += " ...";
}

}  // namespace

std::string GameLogExcerpt(const std::filesystem::path& log_file, size_t kept_lines,
                           const std::filesystem::path& game_folder) {
  std::ifstream in(log_file, std::ios::binary);
  if (!in) return {};
  std::deque<std::string> tail;
  std::vector<std::pair<size_t, std::string>> chosen;
  size_t count = 0;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > kMaxLineBytes) CutLongLine(line, game_folder);
    // Copied here because the next step moves the line away; count is its number from 0.
    if (chosen.size() < kMaxChosen && DescribesGraphics(line)) chosen.emplace_back(count, line);
    tail.push_back(std::move(line));
    if (tail.size() > kept_lines) tail.pop_front();
    ++count;
  }
  // Number of the first line in the window: 5000 lines with 200 kept give 4800.
  const size_t tail_start = count - tail.size();
  std::string out;
  bool wrote_chosen = false;
  for (const auto& [number, text] : chosen) {
    // Numbers rise, so from here on every chosen line is in the tail and would appear twice.
    if (number >= tail_start) break;
    if (!wrote_chosen) out += "--- from the start of the game's log\n";
    wrote_chosen = true;
    out += text;
    out += '\n';
  }
  if (wrote_chosen) out += "--- the end of the game's log\n";
  for (const std::string& t : tail) {
    out += t;
    out += '\n';
  }
  return out;
}
