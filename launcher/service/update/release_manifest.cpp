/*
 * Turns manifest text into a version and a file list, and supplies the name, version and base64
 * rules around it. The parser walks the text line by line and fills a local result, which replaces
 * the caller's only after the last check, so a failed parse changes nothing. The same name rule
 * covers file names and the version. Versions are compared as lists of numbers. Nothing here keeps
 * state between calls.
 */
#include "launcher/service/update/release_manifest.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <set>

namespace {

// Counting the carriage return as a blank lets lines ending in CRLF parse like those ending in LF.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// The words are views into `line` and stay valid only as long as the text behind it.
std::vector<std::string_view> SplitWords(std::string_view line) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    const size_t start = i;
    while (i < line.size() && !IsBlank(line[i])) ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

std::string Lower(std::string_view text) {
  std::string out(text);
  // tolower is undefined for negative values, which a plain char above 127 can have; hence the
  // cast.
  for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Expects lower-case text cut at the first dot. Windows reserves these names with an extension
// too, so "nul.txt" has to be caught as "nul".
bool IsDeviceName(const std::string& lower_stem) {
  static const char* const kDevices[] = {"con", "prn", "aux", "nul", "conin$", "conout$"};
  for (const char* device : kDevices) {
    if (lower_stem == device) return true;
  }
  // COM0..COM9 and LPT0..LPT9.
  return lower_stem.size() == 4 && (lower_stem.compare(0, 3, "com") == 0 ||
                                    lower_stem.compare(0, 3, "lpt") == 0) &&
         std::isdigit(static_cast<unsigned char>(lower_stem[3]));
}

// An unsigned decimal number that fits 64 bits, digits only.
bool ParseSize(std::string_view word, uint64_t* size) {
  if (word.empty()) return false;
  uint64_t value = 0;
  for (char c : word) {
    if (c < '0' || c > '9') return false;
    const uint64_t digit = uint64_t(c - '0');
    // Tested before multiplying, since the product could wrap. After 1844674407370955161 a digit 5
    // passes (the bound is that same number), while a 6 lowers the bound by one and fails.
    if (value > (UINT64_MAX - digit) / 10) return false;
    value = value * 10 + digit;
  }
  *size = value;
  return true;
}

// Copies the piece because strtoll needs a terminating zero, which a view lacks. Reading stops at
// the first character that doesn't fit, so "0-beta" gives 0, as does text with no number.
int32_t ReadVersionPiece(std::string_view piece) {
  const std::string text(piece);
  errno = 0;
  const long long value = std::strtoll(text.c_str(), nullptr, 10);
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return int32_t(value);
}

}  // namespace

bool IsSafeReleaseName(std::string_view name) {
  if (name.empty() || name.size() > 100 || name == "." || name == "..") return false;
  for (char c : name) {
    const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                         (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_';
    if (!allowed) return false;
  }
  // Windows drops a trailing dot: "launcher.exe." would be launcher.exe.
  if (name.back() == '.') return false;
  const std::string lower = Lower(name);
  // "nul.tar.gz" is cut to "nul"; with no dot, find returns npos and substr keeps the whole name.
  if (IsDeviceName(lower.substr(0, lower.find('.')))) return false;
  if (lower == "update" || lower == "backup") return false;
  const std::string_view undone = ".undone";
  // The length is compared first because the subtraction would wrap for a name shorter than the
  // ending.
  if (lower.size() >= undone.size() && lower.compare(lower.size() - undone.size(), undone.size(), undone) == 0) {
    return false;
  }
  return true;
}

bool ParseReleaseManifest(std::string_view text, ReleaseManifest* manifest) {
  ReleaseManifest parsed;
  std::set<std::string> names_seen;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::vector<std::string_view> words = SplitWords(text.substr(start, end - start));
    start = end + 1;
    if (words.empty()) continue;
    // A later "version" line replaces an earlier one, and a bare one clears it. Lines with another
    // first word are passed over.
    if (words[0] == "version") {
      parsed.version = words.size() > 1 ? std::string(words[1]) : std::string();
    } else if (words[0] == "file") {
      ReleaseFile file;
      // Only the length of the digest is checked, not its characters, and words after the fourth
      // are ignored.
      if (words.size() < 4 || !IsSafeReleaseName(words[1]) || !ParseSize(words[2], &file.size) ||
          words[3].size() != 64) {
        return false;
      }
      // Compared in lower case, because Windows normally treats "A.dll" and "a.dll" as one file.
      if (!names_seen.insert(Lower(words[1])).second) return false;
      file.name = std::string(words[1]);
      file.sha256 = std::string(words[3]);
      parsed.files.push_back(std::move(file));
    }
  }
  // The version becomes a folder name (update\{version}) and part of an address.
  if (!parsed.version.empty() && !IsSafeReleaseName(parsed.version)) return false;
  *manifest = std::move(parsed);
  return true;
}

std::vector<int32_t> SplitVersion(std::string_view text) {
  std::vector<int32_t> numbers;
  size_t start = 0;
  for (;;) {
    const size_t dot = text.find('.', start);
    if (dot == std::string_view::npos) {
      if (start < text.size()) numbers.push_back(ReadVersionPiece(text.substr(start)));
      return numbers;
    }
    numbers.push_back(ReadVersionPiece(text.substr(start, dot - start)));
    start = dot + 1;
  }
}

bool IsNewerVersion(std::string_view candidate, std::string_view current) {
  const std::vector<int32_t> a = SplitVersion(candidate);
  const std::vector<int32_t> b = SplitVersion(current);
  // The first differing position decides: 0.7.10 against 0.7.7 is settled by 10 > 7. 0.8 against
  // 0.8.0 has no difference and isn't newer.
  for (size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
    const int32_t x = i < a.size() ? a[i] : 0;
    const int32_t y = i < b.size() ? b[i] : 0;
    if (x != y) return x > y;
  }
  return false;
}

std::vector<uint8_t> DecodeBase64(std::string_view text) {
  static const std::string_view kAlphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::vector<uint8_t> bytes;
  uint32_t bits = 0;
  int count = 0;
  for (char c : text) {
    const size_t value = kAlphabet.find(c);
    if (value == std::string_view::npos) continue;
    // `bits` holds `count` bits not yet written. For "TWE=", T and W (19, 22) make 1238 in 12
    // bits: 1238 >> 4 is 77, "M", and 6 stays. E (4) makes 388 in 10 bits: 388 >> 2 is 97, "a".
    // The last two bits never fill a byte and are dropped.
    bits = (bits << 6) | uint32_t(value);
    count += 6;
    if (count >= 8) {
      count -= 8;
      bytes.push_back(uint8_t(bits >> count));
      bits &= (1u << count) - 1;
    }
  }
  return bytes;
}
