/*
 * Turns raw values from the PC probes into the report's wording, without touching the system. The
 * functions share no state and don't call each other.
 */
#include "launcher/service/pc_description_text.h"

#include <cstdio>

bool PrettyNameOf(const std::string& line, std::string* name) {
  static const std::string kKey = "PRETTY_NAME=";
  if (line.size() < kKey.size() || line.compare(0, kKey.size(), kKey) != 0) return false;
  name->clear();
  for (size_t i = kKey.size(); i < line.size(); ++i) {
    if (line[i] != '"') *name += line[i];
  }
  return true;
}

std::string TrimBlanks(const std::string& text) {
  const size_t start = text.find_first_not_of(' ');
  if (start == std::string::npos) return {};
  // A non-blank was found above, so the search from the end finds one too.
  return text.substr(start, text.find_last_not_of(' ') - start + 1);
}

std::string DriverVersionText(uint64_t version) {
  // Four parts of at most 65535 need 23 characters and the ending zero.
  char text[32];
  std::snprintf(text, sizeof text, "%u.%u.%u.%u", static_cast<unsigned>((version >> 48) & 0xffff),
                static_cast<unsigned>((version >> 32) & 0xffff), static_cast<unsigned>((version >> 16) & 0xffff),
                static_cast<unsigned>(version & 0xffff));
  return text;
}

// 0x20000000 is half a GiB, so the shift rounds to nearest: 1.5 GiB gives 2.
uint64_t RoundedGiB(uint64_t bytes) { return (bytes + 0x20000000ull) >> 30; }

std::string LinuxComputerLine(const std::string& vendor, const std::string& product) {
  if (product.empty()) return {};
  return "computer: " + vendor + (vendor.empty() ? "" : " ") + product + "\n";
}
