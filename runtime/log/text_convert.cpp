/*
 * Converts in two steps in both directions: one call asks for the length, a second fills a string
 * of exactly that size. The public functions only choose the code page.
 */
#include "runtime/log/text_convert.h"

#include <windows.h>

namespace {
std::wstring ToWide(unsigned code_page, const std::string& text) {
  // The Windows call treats a length of 0 as an error, so empty text returns early.
  if (text.empty()) return {};
  // With an explicit length no terminator is counted and embedded nulls are kept.
  int n = MultiByteToWideChar(code_page, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(code_page, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
  return out;
}
}  // namespace

std::wstring AnsiToWide(const std::string& text) { return ToWide(CP_ACP, text); }
std::wstring Utf8ToWide(const std::string& text) { return ToWide(CP_UTF8, text); }

namespace {
std::string ToNarrow(unsigned code_page, const std::wstring& text) {
  if (text.empty()) return {};
  // n counts bytes, not characters: U+20AC needs 3 in UTF-8.
  int n = WideCharToMultiByte(code_page, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                              nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(code_page, 0, text.data(), static_cast<int>(text.size()), out.data(), n,
                      nullptr, nullptr);
  return out;
}
}  // namespace

std::string WideToAnsi(const std::wstring& text) { return ToNarrow(CP_ACP, text); }

std::string WideToUtf8(const std::wstring& text) { return ToNarrow(CP_UTF8, text); }
