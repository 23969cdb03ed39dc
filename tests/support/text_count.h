// How often a needle occurs in a program's output (overlapping matches count).
#pragma once
#include <cstddef>
#include <string>

namespace testkit {

inline size_t CountIn(const std::string& text, const std::string& needle) {
  size_t n = 0;
  for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
  return n;
}

}  // namespace testkit
