#include "services/fs/guest_devices.h"

const GuestDevice kGuestDevices[11] = {
    {"game:", DeviceRoot::kDisc, nullptr},
    {"d:", DeviceRoot::kDisc, nullptr},
    {"dvd:", DeviceRoot::kDisc, nullptr},
    {"\\device\\cdrom0", DeviceRoot::kDisc, nullptr},
    {"cache:", DeviceRoot::kUserData, "cache"},
    {"hdd:", DeviceRoot::kUserData, "hdd"},
    {"\\device\\harddisk0\\cache0", DeviceRoot::kUserData, "cache"},
    {"\\device\\harddisk0\\cache1", DeviceRoot::kUserData, "cache"},
    {"\\device\\harddisk0\\partition1", DeviceRoot::kUserData, "hdd"},
    {"\\device\\harddisk0\\systempartition", DeviceRoot::kUserData, "system"},
    {"update:", DeviceRoot::kUserData, "update"},
};

bool GuestPrefixMatches(std::string_view key, std::string_view path) {
  const size_t n = key.size();
  if (path.size() < n || path.compare(0, n, key) != 0) return false;
  if (path.size() == n || path[n] == '\\') return true;
  return n > 0 && (key[n - 1] == '\\' || key[n - 1] == ':');
}

const GuestDevice* FindGuestDevice(std::string_view lowered_path) {
  for (const GuestDevice& d : kGuestDevices) {
    if (GuestPrefixMatches(d.prefix, lowered_path)) return &d;
  }
  return nullptr;
}
