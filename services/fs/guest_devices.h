// The console's device prefixes and where each lies on the host: the disc
// folder (read-only for the guest) or a subfolder of the user-data folder.
#pragma once
#include <cstddef>
#include <string_view>

enum class DeviceRoot { kDisc = 0, kUserData = 1 };

struct GuestDevice {
  const char* prefix;  // lower case
  DeviceRoot root;
  const char* subfolder;  // under the user-data folder; null for the disc
};

// In the order they are tried.
extern const GuestDevice kGuestDevices[11];

// Whether `key` is a prefix of the lower-cased `path` that ends at a path
// boundary: the path ends there, a backslash follows, or the key itself ends
// with a backslash or a colon.
bool GuestPrefixMatches(std::string_view key, std::string_view lowered_path);
// The first device whose prefix matches the lower-cased path, or null.
const GuestDevice* FindGuestDevice(std::string_view lowered_path);
