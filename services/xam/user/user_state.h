// User 0, the one user of this system: signed in when VOSK_AUTOSIGNIN is set
// at start or from the first XamShowSigninUI on; its identity is the local
// profile, or in online mode an XUID hashed from the online name.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "services/profile_format/profile_file.h"

bool UserSignedIn();
// The local profile; logs "user: profile ..." on the first call.
const LocalProfile& UserProfile();
// VOSK_ONLINE_NAME's first 15 bytes online (when set), else the gamertag.
std::string UserName();
// The XUID of online mode: FNV-1a-64 of the lower-cased online name (or the
// gamertag) from kOnlineXuidSeed, low 48 bits under 0x0009.
uint64_t OnlineXuid();
uint64_t OnlineXuidOf(std::string_view name);
// The user's XUID: OnlineXuid online, else the profile's.
uint64_t UserXuid();

// The FNV-1a-64 starting value of OnlineXuid, fixed for every program of the
// system (instead of the standard offset basis): "OstrelXU" as bytes.
constexpr uint64_t kOnlineXuidSeed = 0x4F737472656C5855ull;
