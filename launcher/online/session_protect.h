// session.bin's protection: Windows data protection bound to the user.
#pragma once
#include <string>

// CryptProtectData with the description "Galvoran" and no prompt. The
// system's buffer is zeroed before it is freed.
bool ProtectSessionText(const std::string& plain, std::string* protected_bytes);
bool UnprotectSessionText(const std::string& protected_bytes, std::string* plain);
// Overwrites the text's bytes with zeros (secrets that are done with).
void WipeText(std::string& text);
