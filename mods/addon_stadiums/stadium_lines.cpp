/*
 * Reads the stadium text line by line into entries, each with its id, name, picture and database
 * updates. A stadium line opens a new entry and the field lines after it go to the latest one, so
 * order in the text matters. Lines that fit neither form are skipped without an error. A field's
 * update text is built with placeholder bytes, while the value is kept beside it.
 */
#include "mods/addon_stadiums/stadium_lines.h"

#include <cctype>
#include <climits>
#include <cstdlib>

namespace mods {
namespace {

constexpr std::string_view kStadiumWord = "stadium";
// Type, blank, four-byte tag, blank and at least one value byte: in "s EMAN Owls" the value starts
// at index 7.
constexpr size_t kFieldLineMinimum = 8;
constexpr size_t kValueAt = 7;

bool IsBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// "stadium", blanks, an unsigned decimal number, blanks: the number and the
// position after the blanks; false when the line is not a stadium line.
bool MatchStadiumLine(std::string_view line, uint32_t& id, size_t& rest) {
  if (line.substr(0, kStadiumWord.size()) != kStadiumWord) return false;
  size_t at = kStadiumWord.size();
  while (at < line.size() && IsBlank(line[at])) ++at;
  if (at < line.size() && line[at] == '+') ++at;
  const size_t digits = at;
  uint64_t value = 0;
  while (at < line.size() && std::isdigit(static_cast<unsigned char>(line[at]))) {
    value = value * 10 + static_cast<uint64_t>(line[at] - '0');
    // Checked after each digit, so the 64-bit value can't overflow: 4294967295 passes, 4294967296
    // fails.
    if (value > UINT32_MAX) return false;
    ++at;
  }
  if (at == digits) return false;
  while (at < line.size() && IsBlank(line[at])) ++at;
  id = static_cast<uint32_t>(value);
  rest = at;
  return true;
}

// A tag becomes part of a query text: only printable bytes other than the
// quote that ends it.
bool SafeTag(std::string_view tag) {
  for (char c : tag) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u < 32 || u > 126 || c == '\'') return false;
  }
  return true;
}

int AtoiClamped(const char* text) {
  // strtoll stops at its own limits and gives 0 for text without a number; "3000000000" comes out
  // of the clamp as 2147483647.
  const long long v = std::strtoll(text, nullptr, 10);
  return v > INT_MAX ? INT_MAX : (v < INT_MIN ? INT_MIN : static_cast<int>(v));
}

}  // namespace

std::string StadiumUpdateQuery(char type, std::string_view tag) {
  const char place = type == 's' ? '\x88' : (type == 'f' ? '\x86' : '\x85');
  std::string q = "update 'DATS' set '";
  q += tag;
  q += "' = ";
  q += place;
  q += " where 'DIGS' = \x85\n";
  return q;
}

std::vector<StadiumEntry> ParseStadiumLines(std::string_view text) {
  std::vector<StadiumEntry> list;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    // A copy of its own, since strtoll and atof below need a closing zero byte.
    const std::string line(text.substr(start, end - start));
    start = end + 1;

    uint32_t id = 0;
    size_t rest = 0;
    if (MatchStadiumLine(line, id, rest)) {
      StadiumEntry e;
      e.id = id;
      e.name = line.substr(rest);
      list.push_back(std::move(e));
      continue;
    }
    // The length is tested before line[1] and line[6] are read.
    if (list.empty() || line.size() < kFieldLineMinimum || line[1] != ' ' || line[6] != ' ') continue;
    const std::string_view tag = std::string_view(line).substr(2, 4);
    if (!SafeTag(tag)) continue;
    StadiumEntry& stadium = list.back();
    StadiumLine field;
    field.type = line[0];
    const char* value = line.c_str() + kValueAt;
    if (tag == "DIUS") stadium.picture = static_cast<uint32_t>(AtoiClamped(value));
    field.query = StadiumUpdateQuery(field.type, tag);
    if (field.type == 's') field.text = value;
    else field.number = std::atof(value);
    stadium.fields.push_back(std::move(field));
  }
  return list;
}

}  // namespace mods
