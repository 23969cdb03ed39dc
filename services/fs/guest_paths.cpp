#include "services/fs/guest_paths.h"

#include <map>
#include <mutex>
#include <set>
#include <string_view>
#include <system_error>
#include <vector>

#include "runtime/log/log.h"
#include "runtime/log/process_exit.h"
#include "runtime/memory/srw_lock.h"
#include "runtime/log/text_convert.h"
#include "services/fs/guest_devices.h"

namespace {

struct GuestLink {
  std::string name;    // lower case, no "\??\", no trailing backslashes
  std::string target;  // the guest's case, no trailing backslashes
};

constexpr int kMaxLinkPasses = 4;

std::wstring g_disc_root;
std::wstring g_user_data_root;

// FsMutex: the link list, the content drives and the reported sets. Taken
// alone; nothing else is locked while it is held.
SrwMutex g_fs_mutex;
std::vector<GuestLink> g_links;
std::map<std::string, std::wstring> g_content_drives;  // "<root>:" -> package folder
std::set<std::string> g_reported_devices;
std::set<std::wstring> g_reported_folders;

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

bool StartsWithDevicePrefix(const std::string& path) {
  return path.size() >= 4 && path.compare(0, 4, "\\??\\") == 0;
}

// Windows opens a device, not a file, for these names in any folder, with or
// without an extension ("nul.txt", "COM1.dat", "con:x"). The serial and
// printer ports are numbered 1 to 9, and Windows takes the superscripts 1 to
// 3 for digits there too (in UTF-8 here).
bool IsWindowsDeviceName(std::string_view component) {
  size_t end = component.find_first_of(".:");
  std::string_view base = component.substr(0, end);
  while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
  const std::string b = Lower(base);
  static const char* const kNames[] = {"con", "prn", "aux", "nul", "conin$", "conout$"};
  for (const char* n : kNames) {
    if (b == n) return true;
  }
  if (b.size() < 4 || (b.compare(0, 3, "com") != 0 && b.compare(0, 3, "lpt") != 0)) return false;
  const std::string_view number = std::string_view(b).substr(3);
  return (number.size() == 1 && number[0] >= '1' && number[0] <= '9') || number == "\xC2\xB9" ||
         number == "\xC2\xB2" || number == "\xC2\xB3";
}

// The part of a guest path below its device: leading backslashes dropped,
// backslashes made forward slashes. False when it could leave its folder or
// reach a device: ".." anywhere, or a Windows device name as a component.
bool PrepareRemainder(std::string& rest) {
  size_t lead = 0;
  while (lead < rest.size() && rest[lead] == '\\') ++lead;
  rest.erase(0, lead);
  for (char& c : rest) {
    if (c == '\\') c = '/';
  }
  if (rest.find("..") != std::string::npos) return false;
  size_t start = 0;
  while (start <= rest.size()) {
    size_t end = rest.find('/', start);
    if (end == std::string::npos) end = rest.size();
    if (IsWindowsDeviceName(std::string_view(rest).substr(start, end - start))) return false;
    start = end + 1;
  }
  return true;
}

std::wstring Join(const std::wstring& root, const std::string& rest) {
  return rest.empty() ? root : root + L"/" + Utf8ToWide(rest);
}

// Creates a user-data folder; a folder that can't be made is reported once.
bool EnsureFolder(const std::wstring& folder) {
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(folder), ec);
  if (!ec) return true;
  std::lock_guard lock(g_fs_mutex);
  if (g_reported_folders.insert(folder).second) {
    Log("fs: can't create folder %s: %s", WideToUtf8(folder).c_str(), ec.message().c_str());
  }
  return false;
}

void ResolveLinks(std::string& path) {
  std::lock_guard lock(g_fs_mutex);
  for (int pass = 0; pass < kMaxLinkPasses; ++pass) {
    const std::string lowered = Lower(path);
    const GuestLink* found = nullptr;
    for (const GuestLink& link : g_links) {
      if (GuestPrefixMatches(link.name, lowered)) {
        found = &link;
        break;
      }
    }
    if (!found) return;
    path = found->target + path.substr(found->name.size());
  }
}

// A mounted content drive for the path: true with the result set when one
// matches (the result may be the failed one).
bool ResolveContentDrive(const std::string& path, TranslatedPath* result) {
  std::lock_guard lock(g_fs_mutex);
  const std::string lowered = Lower(path);
  for (const auto& [key, folder] : g_content_drives) {
    if (!GuestPrefixMatches(key, lowered)) continue;
    std::string rest = path.substr(key.size());
    if (PrepareRemainder(rest)) *result = {Join(folder, rest), true, false};
    return true;
  }
  return false;
}

void ReportUnknownDevice(const std::string& path) {
  const std::string lowered = Lower(path);
  const size_t slash = lowered.size() < 2 ? std::string::npos : lowered.find('\\', 1);
  const std::string key = slash == std::string::npos ? lowered : lowered.substr(0, slash);
  std::lock_guard lock(g_fs_mutex);
  if (g_reported_devices.insert(key).second) {
    Log("fs: unknown device in path \"%s\"", path.c_str());
  }
}

}  // namespace

void InitFileSystem(const std::string& disc_folder, const std::string& user_data_folder) {
  std::wstring roots[2];
  const std::string folders[2] = {disc_folder, user_data_folder};
  for (int i = 0; i < 2; ++i) {
    std::error_code ec;
    std::filesystem::path p = std::filesystem::absolute(Utf8ToWide(folders[i]), ec);
    if (ec) {
      Log("fs: can't make %s absolute: %s", folders[i].c_str(), ec.message().c_str());
      EndProcess(1);
    }
    roots[i] = p.wstring();
  }
  g_disc_root = roots[0];
  g_user_data_root = roots[1];
  Log("fs: disc = %s, user data = %s", WideToUtf8(g_disc_root).c_str(),
      WideToUtf8(g_user_data_root).c_str());
}

const std::wstring& DiscRoot() { return g_disc_root; }
const std::wstring& UserDataRoot() { return g_user_data_root; }

TranslatedPath TranslatePath(const std::string& guest_path) {
  std::string path = guest_path;
  if (StartsWithDevicePrefix(path)) path.erase(0, 4);
  ResolveLinks(path);

  TranslatedPath result;
  if (ResolveContentDrive(path, &result)) return result;

  const GuestDevice* device = FindGuestDevice(Lower(path));
  if (!device) {
    ReportUnknownDevice(path);
    return {};
  }
  std::string rest = path.substr(std::string_view(device->prefix).size());
  if (!PrepareRemainder(rest)) return {};
  if (device->root == DeviceRoot::kDisc) return {Join(g_disc_root, rest), false, true};
  const std::wstring root = g_user_data_root + L"/" + Utf8ToWide(device->subfolder);
  if (!EnsureFolder(root)) return {};
  return {Join(root, rest), true, false};
}

std::wstring HostPath(const std::string& guest_path) { return TranslatePath(guest_path).host_path; }

std::filesystem::path AddonFilePath(const std::string& name) {
  return std::filesystem::path(g_user_data_root) / L"addons" / AnsiToWide(name);
}

bool MountContent(const std::string& root_name, const std::wstring& host_folder) {
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(host_folder), ec);
  if (ec) {
    Log("fs: can't create content folder %s: %s", WideToUtf8(host_folder).c_str(),
        ec.message().c_str());
    return false;
  }
  std::lock_guard lock(g_fs_mutex);
  g_content_drives[Lower(root_name) + ":"] = host_folder;
  return true;
}

bool UnmountContent(const std::string& root_name) {
  std::lock_guard lock(g_fs_mutex);
  return g_content_drives.erase(Lower(root_name) + ":") > 0;
}

std::string TrimTrailingBackslashes(std::string text) {
  while (!text.empty() && text.back() == '\\') text.pop_back();
  return text;
}

std::string NormalizeLinkName(const std::string& name) {
  std::string n = StartsWithDevicePrefix(name) ? name.substr(4) : name;
  return TrimTrailingBackslashes(Lower(n));
}

void CreateGuestLink(const std::string& name, const std::string& target) {
  GuestLink link{NormalizeLinkName(name), TrimTrailingBackslashes(target)};
  std::lock_guard lock(g_fs_mutex);
  std::erase_if(g_links, [&](const GuestLink& l) { return l.name == link.name; });
  g_links.push_back(std::move(link));
}

void DeleteGuestLink(const std::string& name) {
  const std::string n = NormalizeLinkName(name);
  std::lock_guard lock(g_fs_mutex);
  std::erase_if(g_links, [&](const GuestLink& l) { return l.name == n; });
}
