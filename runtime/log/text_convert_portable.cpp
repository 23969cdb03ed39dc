// The text conversions where there is no Windows (the native test and fuzz
// build): UTF-8 by hand, and code page 1252 standing for the ANSI code page
// (what Windows and Wine use for Western languages). Bytes that don't
// convert become U+FFFD or "?", as the Windows calls do.
#if !defined(_WIN32)
#include "runtime/log/text_convert.h"

#include <cstdint>

namespace {
// Code page 1252 at 0x80-0x9F; 0 where the code page has no character.
constexpr char16_t kHigh1252[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Outside 0x80-0x9F the byte is the code point: 0xE9 gives U+00E9, while 0x80 gives U+20AC through
// the table.
wchar_t From1252(unsigned char c) {
  if (c < 0x80 || c >= 0xA0) return c;
  return kHigh1252[c - 0x80] ? kHigh1252[c - 0x80] : c;  // undefined bytes map through
}
}  // namespace

std::wstring AnsiToWide(const std::string& text) {
  std::wstring out;
  out.reserve(text.size());
  for (char c : text) out.push_back(From1252(static_cast<unsigned char>(c)));
  return out;
}

// The inverse of From1252, one byte for each element; whatever has no byte becomes "?".
std::string WideToAnsi(const std::wstring& text) {
  std::string out;
  out.reserve(text.size());
  for (wchar_t w : text) {
    char c = '?';
    if (w < 0x80 || (w >= 0xA0 && w < 0x100)) {
      c = static_cast<char>(w);
    } else {
      for (int i = 0; i < 32; ++i) {
        // The second half undoes the map-through of undefined bytes: U+0081 goes back to 0x81.
        // U+0080 becomes "?", because byte 0x80 belongs to U+20AC.
        if ((kHigh1252[i] == w && w != 0) || (kHigh1252[i] == 0 && w == 0x80 + i)) {
          c = static_cast<char>(0x80 + i);
          break;
        }
      }
    }
    out.push_back(c);
  }
  return out;
}

std::wstring Utf8ToWide(const std::string& text) {
  std::wstring out;
  size_t i = 0;
  while (i < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // How many continuation bytes the lead byte announces; -1 for a byte that can't start a
    // sequence.
    const int extra = c < 0x80 ? 0
                      : (c & 0xE0) == 0xC0 ? 1
                      : (c & 0xF0) == 0xE0 ? 2
                      : (c & 0xF8) == 0xF0 ? 3
                                           : -1;
    uint32_t cp = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
    // Also rejects a sequence cut off by the end of the text: E2 82 alone needs index 2, but the
    // size is 2.
    bool ok = extra >= 0 && i + static_cast<size_t>(extra) < text.size();
    for (int k = 1; ok && k <= extra; ++k) {
      const unsigned char n = static_cast<unsigned char>(text[i + k]);
      if ((n & 0xC0) != 0x80) ok = false;
      // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
      cp = (cp << 6) | (n & 0x3F);
    }
    static constexpr uint32_t kSmallest[4] = {0, 0x80, 0x800, 0x10000};
    // Rejects overlong forms (C0 80 would give 0, below 0x80), surrogates and values past
    // U+10FFFF. ok has to be tested first, since extra may be -1 and is used as an index.
    if (ok && (cp < kSmallest[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000))) ok = false;
    if (!ok) {
      out.push_back(static_cast<wchar_t>(0xFFFD));
      // Only one byte is skipped, so a valid character after a broken lead survives: E2 41 gives
      // U+FFFD, then "A".
      ++i;
      continue;
    }
    // One element holds a whole code point, which needs a wchar_t wider than 16 bits for values
    // above U+FFFF.
    out.push_back(static_cast<wchar_t>(cp));
    i += static_cast<size_t>(extra) + 1;
  }
  return out;
}

std::string WideToUtf8(const std::wstring& text) {
  std::string out;
  for (wchar_t w : text) {
    uint32_t cp = static_cast<uint32_t>(w);
    // Elements are encoded one by one, so surrogates are never joined into a pair; each becomes
    // U+FFFD.
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000)) cp = 0xFFFD;
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      // For example U+0416: 0x416 >> 6 is 0x10, giving D0, and the low six bits 0x16 give 96.
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}
#endif
