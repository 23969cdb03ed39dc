// The rules of the account form's fields (pure functions of the typed text).
#pragma once
#include <string>

// Spaces and tabs removed at both ends, ASCII letters lower-cased.
std::string NormalizeEmail(const std::string& text);
// On the normalised text: not empty, under 255 bytes, one at sign and not
// first, only bytes 33..126, the last "." at least two places after the at
// sign and not the last byte.
bool IsValidEmail(const std::string& text);
// 6 to 15 bytes: an ASCII letter, then letters, digits or "_".
bool IsValidUsername(const std::string& text);
bool PasswordLongEnough(const std::string& text);        // at least 6 bytes
bool PasswordHasCapital(const std::string& text);        // one of "A".."Z"
bool PasswordHasDigitOrSymbol(const std::string& text);  // a byte 33..126 that isn't a letter
