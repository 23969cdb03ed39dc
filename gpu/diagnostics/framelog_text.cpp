/*
 * Formats vertex words and draw names from their arguments alone, with no register reads or shared
 * state, so tests can compare whole strings.
 */
#include "gpu/diagnostics/framelog_text.h"

#include <bit>
#include <cmath>
#include <cstdio>

std::string VertexWordsText(const uint32_t* words, uint32_t count) {
  std::string text;
  char item[32];
  for (uint32_t i = 0; i < count; ++i) {
    const float f = std::bit_cast<float>(words[i]);
    const float magnitude = std::fabs(f);
    // NaN fails every comparison here and infinity fails the upper one, so both print as hex.
    if ((magnitude > 0.0001f && magnitude < 100000.0f) || f == 0.0f) {
      std::snprintf(item, sizeof item, " %g", static_cast<double>(f));
    } else {
      std::snprintf(item, sizeof item, " %08X", words[i]);
    }
    // An item that does not fit is dropped whole, so no word is cut in half.
    if (text.size() + std::string(item).size() >= 200) break;
    text += item;
  }
  return text;
}

std::string DrawNameText(const char* kind, uint32_t mode, uint32_t primitive, uint32_t count, uint32_t resolves,
                         const int32_t rect[4]) {
  char name[96];
  // A longer name is cut at 95 characters and still terminated.
  std::snprintf(name, sizeof name, "%s m%u p%u n%u #%u rect %d,%d-%d,%d", kind, mode, primitive, count, resolves,
                rect[0], rect[1], rect[2], rect[3]);
  return name;
}
