// The password key that stands in for the password on the wire.
#pragma once
#include <string>

// PBKDF2-HMAC-SHA256 of the password with the salt "tessaly-wonderkin:" +
// e-mail (as passed), 600000 rounds, 32 bytes as 64 lower-case hex
// characters; empty when the system can't make it.
std::string PreparePasswordKey(const std::string& email, const std::string& password);
