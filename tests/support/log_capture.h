// Captures the console copy of the host log while it lives (host tests).
#pragma once
#include <cstdio>
#include <string>

#include "runtime/log.h"

namespace testkit {

class LogCapture {
 public:
  LogCapture() : file_(std::tmpfile()) { SetLogConsoleStream(file_); }
  ~LogCapture() {
    SetLogConsoleStream(nullptr);
    std::fclose(file_);
  }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  // Everything logged so far.
  std::string Text() {
    std::fflush(file_);
    const long size = std::ftell(file_);
    std::string out(static_cast<size_t>(size > 0 ? size : 0), '\0');
    std::rewind(file_);
    out.resize(std::fread(out.data(), 1, out.size(), file_));
    std::fseek(file_, 0, SEEK_END);
    return out;
  }
  // Lines containing `needle`.
  size_t Count(const std::string& needle) {
    const std::string text = Text();
    size_t n = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
      ++n;
    return n;
  }

 private:
  FILE* file_;
};

}  // namespace testkit
