// Where releases come from and the key that signs them. Both are build
// settings (GV_RELEASE_BASE, GV_RELEASE_KEY); a release build sets both.
#pragma once
#include <string>

// "https://host[:port]/repository/path", without a trailing "/".
std::string ReleaseBase();
// The public point of the release-signing key: 88 base64 characters, X then Y.
std::string ReleaseKey();
// Tests only: another release host and key (an empty text keeps that value).
void SetReleaseSourceForTests(const std::string& base, const std::string& key_base64);
