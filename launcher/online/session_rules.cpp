/*
 * Decides which tokens, usernames and stored session texts are acceptable, and builds the stored
 * form that AcceptSessionText takes apart again.
 */
#include "launcher/online/session_rules.h"

#include <cstring>

bool IsSafeToken(const std::string& token) {
  if (token.size() != 64) return false;
  for (char c : token) {
    unsigned char b = static_cast<unsigned char>(c);
    if (b < 33 || b > 126) return false;
  }
  return true;
}

bool IsSafeUsername(const std::string& username) {
  if (username.empty()) return false;
  for (char c : username) {
    unsigned char b = static_cast<unsigned char>(c);
    // strchr would also find a zero byte, as the list's terminator, but b < 32 has caught it
    // already. Bytes from 128 up pass, so UTF-8 names are accepted.
    if (b < 32 || b == 127 || std::strchr("\\\"/:*?<>|", c)) return false;
  }
  char last = username.back();
  return last != '.' && last != ' ';
}

std::string MakeSessionText(const std::string& token, const std::string& email) {
  return token + "\n" + email;
}

std::optional<SessionText> AcceptSessionText(const std::string& text) {
  // The size test comes first so that text[64] exists. At exactly 65 bytes the e-mail is empty.
  if (text.size() < 65 || text[64] != '\n') return std::nullopt;
  SessionText session{text.substr(0, 64), text.substr(65)};
  if (!IsSafeToken(session.token)) return std::nullopt;
  return session;
}
