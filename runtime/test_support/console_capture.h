// Tests: captures the console copy of the log lines written during its life.
#pragma once
#include <cstdio>
#include <string>

#include "runtime/log.h"

class ConsoleCapture {
 public:
  ConsoleCapture() : file_(tmpfile()) { SetLogConsoleStream(file_); }
  ~ConsoleCapture() {
    SetLogConsoleStream(nullptr);
    fclose(file_);
  }
  ConsoleCapture(const ConsoleCapture&) = delete;
  ConsoleCapture& operator=(const ConsoleCapture&) = delete;

  std::string Text() {
    fflush(file_);
    long size = ftell(file_);
    std::string out(static_cast<size_t>(size), '\0');
    rewind(file_);
    size_t n = fread(out.data(), 1, out.size(), file_);
    out.resize(n);
    fseek(file_, 0, SEEK_END);
    return out;
  }

 private:
  FILE* file_;
};
