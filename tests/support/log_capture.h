// Captures the console copy of the host log (runtime/log/log.h) written during
// the object's life, for in-process tests of log lines.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/run_program.h"

namespace testkit {

class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  std::string Text();
  // The lines' texts without the time and thread prefix.
  std::vector<std::string> Messages();
  // How often `needle` occurs in everything logged so far.
  size_t Count(const std::string& needle);

 private:
  // The capture file lives in a folder of its own: the C runtime's tmpfile()
  // names files in the drive root from a shared counter, which parallel test
  // processes race on.
  TempFolder folder_;
  FILE* file_;
};

}  // namespace testkit
