/*
 * Judges typed text byte by byte with fixed ASCII ranges, so the result doesn't depend on the
 * locale. The e-mail check normalises its input first, while the username and password checks take
 * the text as it stands.
 */
#include "launcher/online/account_forms.h"

namespace {

bool IsLetter(unsigned char b) { return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'); }
bool IsDigit(unsigned char b) { return b >= '0' && b <= '9'; }

}  // namespace

std::string NormalizeEmail(const std::string& text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && (text[begin] == ' ' || text[begin] == '\t')) ++begin;
  while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t')) --end;
  std::string out = text.substr(begin, end - begin);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

bool IsValidEmail(const std::string& input) {
  const std::string text = NormalizeEmail(input);
  // The longest address accepted is 254 bytes, counted after the blanks at the ends are gone.
  if (text.empty() || text.size() >= 255) return false;
  const size_t at = text.find('@');
  if (at == std::string::npos || at == 0 || text.find('@', at + 1) != std::string::npos) return false;
  for (char c : text) {
    unsigned char b = static_cast<unsigned char>(c);
    if (b < 33 || b > 126) return false;
  }
  const size_t dot = text.rfind('.');
  return dot != std::string::npos && dot >= at + 2 && dot + 1 < text.size();
}

bool IsValidUsername(const std::string& text) {
  if (text.size() < 6 || text.size() > 15) return false;
  if (!IsLetter(static_cast<unsigned char>(text[0]))) return false;
  for (char c : text) {
    unsigned char b = static_cast<unsigned char>(c);
    if (!IsLetter(b) && !IsDigit(b) && b != '_') return false;
  }
  return true;
}

bool PasswordLongEnough(const std::string& text) { return text.size() >= 6; }

bool PasswordHasCapital(const std::string& text) {
  for (char c : text) {
    if (c >= 'A' && c <= 'Z') return true;
  }
  return false;
}

bool PasswordHasDigitOrSymbol(const std::string& text) {
  for (char c : text) {
    unsigned char b = static_cast<unsigned char>(c);
    // Starting at 33 leaves out the blank, so "abc de" has no symbol.
    if (b >= 33 && b <= 126 && !IsLetter(b)) return true;
  }
  return false;
}
