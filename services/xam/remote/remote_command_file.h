// The remote-control command file: emptied once at start, then read from
// the last position on every poll; complete lines (ended by a line feed,
// one carriage return before it removed) are handed out, a partial line
// waits for its line feed.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class RemoteCommandFile {
 public:
  explicit RemoteCommandFile(std::string path) : path_(std::move(path)) {}
  // Creates or empties the file (a failure is ignored).
  void Empty();
  // Reads the bytes added since the last poll and answers the lines they
  // complete. A file that cannot be opened gives nothing this time.
  std::vector<std::string> Poll();

 private:
  std::string path_;  // 8-bit, as in the environment
  uint64_t position_ = 0;
  std::string pending_;
};
