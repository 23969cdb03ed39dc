/*
 * Sends the log's console output to a temporary file while the object lives, and reads that file
 * back on request. Messages and Count each read the whole file again, so they include lines logged
 * since the last call.
 */
#include "tests/support/log_capture.h"

#include <cstdlib>

#include "runtime/log/log.h"

namespace testkit {

LogCapture::LogCapture() : file_(_wfopen((folder_.path() / L"log.txt").c_str(), L"w+b")) {
  if (file_ == nullptr) {
    fprintf(stderr, "LogCapture: cannot open a capture file in %ls\n", folder_.path().c_str());
    abort();
  }
  SetLogConsoleStream(file_);
}

LogCapture::~LogCapture() {
  // The log must let go of the stream before it is closed.
  SetLogConsoleStream(nullptr);
  fclose(file_);
}

std::string LogCapture::Text() {
  fflush(file_);
  // The position is the size only while it stands at the end, so each read must finish by seeking
  // back there.
  const long size = ftell(file_);
  std::string out(static_cast<size_t>(size), '\0');
  rewind(file_);
  out.resize(fread(out.data(), 1, out.size(), file_));
  fseek(file_, 0, SEEK_END);
  return out;
}

std::vector<std::string> LogCapture::Messages() {
  std::vector<std::string> out;
  for (const std::string& line : SplitLines(Text())) {
    const size_t end = line.find("] ");
    out.push_back(end == std::string::npos ? line : line.substr(end + 2));
  }
  return out;
}

size_t LogCapture::Count(const std::string& needle) {
  const std::string text = Text();
  size_t n = 0;
  // Moving on by one also counts overlapping matches: "aa" is found twice in "aaa".
  for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
  return n;
}

}  // namespace testkit
