/*
 * Reads the two trace settings from the environment, once each, and writes traced calls to the
 * log. Both settings go through one hexadecimal parser, which moves the caller's pointer past the
 * digits so that the range parser can look at the separator. TraceCall logs the registers first
 * and follows r3 only where the host can read the memory.
 */
#include "runtime/binding/guest_call_trace.h"

#include <cstdlib>

#include "runtime/memory/guest_bytes.h"
#include "runtime/crash/host_readable.h"
#include "runtime/log/log.h"

namespace {
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

uint32_t ParseTraceHex(const char*& p) {
  uint32_t v = 0;
  for (int d; (d = HexDigit(*p)) >= 0; ++p) v = v * 16 + static_cast<uint32_t>(d);
  return v;
}

uint32_t TraceAddress() {
  static const uint32_t address = [] {
    const char* p = std::getenv("VOSK_TRACE");
    if (!p) return 0u;
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) p += 2;
    return ParseTraceHex(p);
  }();
  return address;
}

std::vector<TraceLrRange> ParseTraceLrText(const char* p) {
  std::vector<TraceLrRange> ranges;
  while (*p) {
    TraceLrRange r;
    r.low = ParseTraceHex(p);
    // A lone address is a range of one: "82001000-82002000,82003000" gives 82001000..82002000 and
    // 82003000..82003000.
    r.high = r.low;
    if (*p == '-') {
      ++p;
      r.high = ParseTraceHex(p);
    }
    ranges.push_back(r);
    // Anything but a comma ends the list; the ranges read so far are kept.
    if (*p != ',') break;
    ++p;
  }
  return ranges;
}

const std::vector<TraceLrRange>* TraceLrRanges() {
  static const std::vector<TraceLrRange>* const ranges = []() -> std::vector<TraceLrRange>* {
    const char* text = std::getenv("VOSK_TRACELR");
    if (!text) return nullptr;
    return new std::vector<TraceLrRange>(ParseTraceLrText(text));
  }();
  return ranges;
}

void TraceCall(PPCContext& ctx, uint8_t* base, uint32_t target) {
  const uint32_t r3 = static_cast<uint32_t>(ctx.r3);
  Log("trace %08X: r3=%08X r4=%08X r5=%08X r6=%08X lr=%08X", target, r3,
      static_cast<uint32_t>(ctx.r4), static_cast<uint32_t>(ctx.r5), static_cast<uint32_t>(ctx.r6),
      static_cast<uint32_t>(ctx.lr));
  // A small r3 is taken for a number, not a pointer.
  if (r3 < 0x10000 || !HostRangeReadable(base + r3, 24)) return;
  uint32_t w[6];
  for (int i = 0; i < 6; ++i) w[i] = LoadBE32(base + r3 + 4 * i);
  Log("  [r3] %08X %08X %08X %08X %08X %08X", w[0], w[1], w[2], w[3], w[4], w[5]);
  for (int i = 0; i < 3; ++i) {
    // The sum takes 0x82000000 to 0xF2000000 and wraps 0x90000000 to 0, so one comparison rejects
    // both sides.
    if (w[i] + 0x70000000u < 0xF2000000u) continue;  // outside 0x82000000..0x8FFFFFFF
    char text[65];
    size_t n = 0;
    // Tested byte by byte, since a string may end just before unreadable memory.
    while (n < 64 && HostRangeReadable(base + w[i] + n, 1)) {
      const uint8_t c = base[w[i] + n];
      if (c == 0) break;
      text[n++] = (c < 0x20 || c > 0x7E) ? '.' : static_cast<char>(c);
    }
    text[n] = 0;
    Log("  [r3+%u] -> \"%s\"", 4u * i, text);
  }
}
