/*
 * Writes the text of a presence message and reads the player counts out of the answer. The answer
 * is taken apart word by word: a shared position moves forward through it, and words are used in
 * pairs of game and count. Nothing is kept between calls.
 */
#include "launcher/service/presence_message.h"

#include <cstdio>

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// The next word from *pos on, skipping blank space before it; false at the end.
bool NextWord(const std::string& text, size_t* pos, std::string* word) {
  size_t start = *pos;
  while (start < text.size() && IsSpace(text[start])) ++start;
  size_t end = start;
  while (end < text.size() && !IsSpace(text[end])) ++end;
  *pos = end;
  if (start == end) return false;
  word->assign(text, start, end - start);
  return true;
}

// A whole word of an optional sign and decimal digits within 32 bits.
bool ParseCount(const std::string& word, int32_t* count) {
  size_t i = 0;
  bool negative = false;
  if (i < word.size() && (word[i] == '-' || word[i] == '+')) negative = word[i++] == '-';
  // Refuses an empty word and a sign with no digits.
  if (i == word.size()) return false;
  int64_t value = 0;
  for (; i < word.size(); ++i) {
    if (word[i] < '0' || word[i] > '9') return false;
    value = value * 10 + (word[i] - '0');
    // Stops long before 64 bits could overflow, yet lets 2147483648 through, which is valid with a
    // minus; the check below refuses it without one.
    if (value > 0x80000000LL) return false;
  }
  if (negative) value = -value;
  if (value > INT32_MAX || value < INT32_MIN) return false;
  *count = static_cast<int32_t>(value);
  return true;
}

}  // namespace

std::string PresenceBody(const std::string& presence_id, const std::string& game_id) {
  return "id: " + presence_id + "\ngame: " + (game_id.empty() ? std::string("none") : game_id) + "\n";
}

std::map<std::string, int32_t> ReadOnlineCounts(const std::string& answer) {
  std::map<std::string, int32_t> counts;
  const size_t line_end = answer.find('\n');
  // The first line must be exactly "online"; even a carriage return before the line feed gives an
  // empty result.
  if (answer.compare(0, line_end, "online") != 0) return counts;
  if (line_end == std::string::npos) return counts;
  size_t pos = line_end + 1;
  std::string game, count_text;
  int32_t count = 0;
  // Ends at the first missing or bad count and keeps the pairs before it: "a 3 b x c 5" yields
  // just a.
  while (NextWord(answer, &pos, &game) && NextWord(answer, &pos, &count_text) &&
         ParseCount(count_text, &count)) {
    // A game named twice keeps its last count.
    counts[game] = count;
  }
  return counts;
}

std::string PresenceIdText(const uint32_t (&values)[4]) {
  // Four values of 8 hex digits, padded with zeros, and the ending zero.
  char text[33];
  std::snprintf(text, sizeof text, "%08x%08x%08x%08x", static_cast<unsigned>(values[0]),
                static_cast<unsigned>(values[1]), static_cast<unsigned>(values[2]),
                static_cast<unsigned>(values[3]));
  return text;
}
