// This PC's side of a pass: the local profile the host programs share (made
// when there is none) and the saves below its content folder.
#pragma once
#include <cstdint>
#include <map>
#include <string>

#include "launcher/online/bundles/save_bundle.h"

// The local profile's XUID; a new profile ("E000" and 48 random bits,
// gamertag "Player") is written when none is valid. 0 only when no random
// bits could be drawn.
uint64_t LocalProfileXuidOrNew();

struct LocalSaves {
  std::map<std::string, std::string> hashes;      // key -> SHA-256 of its bundle
  std::map<std::string, BundleOutcome> unusable;  // save folders that gave no bundle though they hold files
};
// The save folders three levels below content\XUID whose relative path is a
// valid save key.
LocalSaves ScanLocalSaves(uint64_t xuid);
