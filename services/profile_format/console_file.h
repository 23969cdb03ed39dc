// console.ini in the shared folder: the console id (5 bytes) and signing key
// (16 bytes) every program shares, as upper-case hexadecimal pairs:
//   # The fake console every recompiled game shares, ...
//   # Changing or deleting this invalidates signed saves.
//   console_id=<10 digits>
//   signing_key=<32 digits>
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "services/profile_format/ini_file.h"

struct ConsoleIdentity {
  uint8_t console_id[5] = {};
  uint8_t signing_key[16] = {};
};

// Exactly 2 x n hexadecimal digits (either case) into n bytes.
bool ParseHexBytes(std::string_view text, uint8_t* out, size_t n);
// False when either value is malformed.
bool ConsoleIdentityFromIni(const IniMap& map, ConsoleIdentity& out);
std::string ConsoleIniText(const ConsoleIdentity& identity);
