// The relay's list of an account's cloud saves ("GET /cloud").
#pragma once
#include <cstdint>
#include <map>
#include <string>

struct CloudEntry {
  std::string hash;  // "-" marks a save deleted in the cloud
  int64_t time = 0;  // Unix milliseconds
};
using CloudList = std::map<std::string, CloudEntry>;

// The first line must begin with "cloud "; each further line is a word, the
// hash, a number, the time and the key (the rest of the line, blanks kept).
// Lines without a valid save key are skipped; a later line of a key wins.
// False when the first line is missing or wrong.
bool ParseCloudList(const std::string& answer, CloudList* list);
