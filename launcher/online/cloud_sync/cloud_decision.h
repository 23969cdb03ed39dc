// What one pass does with one save key, from this PC's copy, the cloud's and
// the copy last in agreement (the base).
#pragma once
#include <cstdint>
#include <string>
#include <utility>

enum class CloudAction { Record, Upload, Download, Conflict, DeleteHere, DeleteInCloud };

struct CloudKeyFacts {
  std::string local;  // hash of this PC's bundle, empty when absent
  std::string cloud;  // hash of the cloud's copy, empty when absent or deleted
  std::string base;
  bool listed = false;         // the cloud list names the key (a deletion mark too)
  bool profile_save = false;   // the save name begins with "PROFILE-"
  int64_t cloud_time = 0;      // Unix ms
  int64_t local_time = 0;      // newest file time of the local save, Unix ms
  const std::pair<std::string, int>* choice = nullptr;  // the user's answer for the key
};

// The first row of the table that holds (Record stores Local).
CloudAction DecideCloudAction(const CloudKeyFacts& facts);
