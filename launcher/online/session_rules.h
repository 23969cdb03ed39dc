// What the launcher accepts of a session: the token that goes into request
// headers and bodies, the username that goes into file names, and the plain
// text kept in session.bin.
#pragma once
#include <optional>
#include <string>

// 64 bytes, each from 33 to 126.
bool IsSafeToken(const std::string& token);
// Not empty; no control byte, backslash, double quote or any of / : * ? < > |;
// not ending in a dot or a blank.
bool IsSafeUsername(const std::string& username);

struct SessionText {
  std::string token;
  std::string email;
};
// session.bin's plain text: the token, "\n", the e-mail (possibly empty).
std::string MakeSessionText(const std::string& token, const std::string& email);
// Accepted when at least 65 bytes with byte 64 a line feed and a safe token.
std::optional<SessionText> AcceptSessionText(const std::string& text);
