// The local profile every program of the system plays as:
// profiles\<folder>\profile.ini in the shared folder, three lines
//   # Local profile shared by ... (15 characters).
//   xuid=<16 upper-case hexadecimal digits>
//   gamertag=<at most 15 bytes>
// The local profile is the first folder, in byte order of the folder names,
// whose profile.ini has a valid xuid (16 upper-case hexadecimal digits, not
// all zero; of several xuid lines the last one counts). Host programs and
// the launcher choose by this one rule.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>

#include "services/profile_format/ini_file.h"

struct LocalProfile {
  uint64_t xuid = 0;
  std::string gamertag;
};

constexpr size_t kMaxGamertagBytes = 15;
extern const char kProfileComment[];
extern const char kDefaultGamertag[];

// The profile's xuid; 0 when it is missing or not valid.
uint64_t ProfileXuid(const IniMap& map);
// xuid and gamertag (first 15 bytes; "Player" when empty).
LocalProfile ProfileFromIni(const IniMap& map);
// The file's three lines, each ended by line_end.
std::string ProfileIniText(const LocalProfile& profile, const char* line_end = "\r\n");

// A folder name as 8-bit text (the caller's code page).
using NarrowName = std::string (*)(const std::wstring&);
// Finds the local profile under profiles_folder; false when none is valid.
bool FindLocalProfile(const std::filesystem::path& profiles_folder, NarrowName narrow,
                      LocalProfile& out);
// A new profile's XUID from 64 random bits: 0xE000 over the low 48 bits.
uint64_t NewProfileXuid(uint64_t random_bits);
// profiles_folder\<XUID %016llX>\profile.ini, made with its folders; the
// file is written under a side name and moved into place. False on failure.
bool WriteNewProfile(const std::filesystem::path& profiles_folder, const LocalProfile& profile,
                     const char* line_end = "\r\n");
