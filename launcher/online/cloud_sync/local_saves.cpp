/*
 * Finds or makes this PC's local profile and turns its saves into hashes that a sync pass can
 * compare. The profile's XUID names the content folder to scan. Each save found there is bundled
 * and only the SHA-256 of the bundle is kept, so saves with equal bundles have equal hashes on any
 * PC.
 */
#include "launcher/online/cloud_sync/local_saves.h"

#include <windows.h>
// After windows.h.
#include <bcrypt.h>

#include <algorithm>
#include <filesystem>

#include "launcher/online/bundles/save_key.h"
#include "launcher/online/cloud/cloud_request_helpers.h"
#include "launcher/shell/folders/data_folders.h"
#include "runtime/log/text_convert.h"
#include "services/profile_format/profile_file.h"

namespace fs = std::filesystem;

namespace {

std::string NarrowFolderName(const std::wstring& name) {
  // The first call only measures; the second fills the string. A name that can't be converted
  // gives "".
  const int size = WideCharToMultiByte(CP_ACP, 0, name.c_str(), static_cast<int>(name.size()), nullptr, 0,
                                       nullptr, nullptr);
  std::string out(size > 0 ? static_cast<size_t>(size) : 0, '\0');
  if (size > 0) {
    WideCharToMultiByte(CP_ACP, 0, name.c_str(), static_cast<int>(name.size()), out.data(), size, nullptr, nullptr);
  }
  return out;
}

bool RandomU32(uint32_t* value) {
  return BCRYPT_SUCCESS(BCryptGenRandom(nullptr, reinterpret_cast<PUCHAR>(value), sizeof(*value),
                                        BCRYPT_USE_SYSTEM_PREFERRED_RNG));
}

}  // namespace

uint64_t LocalProfileXuidOrNew() {
  const fs::path profiles = SharedFolder() / L"profiles";
  LocalProfile profile;
  if (FindLocalProfile(profiles, &NarrowFolderName, profile)) return profile.xuid;
  uint32_t first = 0;
  uint32_t second = 0;
  // 0 means that no profile was found and none could be made.
  if (!RandomU32(&first) || !RandomU32(&second)) return 0;
  // "E000", the low 16 bits of the second value, then the first value.
  profile.xuid = NewProfileXuid((static_cast<uint64_t>(second & 0xFFFF) << 32) | first);
  profile.gamertag = kDefaultGamertag;
  WriteNewProfile(profiles, profile, "\n");  // a failure leaves the pass on this XUID anyway
  return profile.xuid;
}

LocalSaves ScanLocalSaves(uint64_t xuid) {
  LocalSaves saves;
  wchar_t name[17];
  swprintf(name, 17, L"%016llX", static_cast<unsigned long long>(xuid));
  const fs::path content = SharedFolder() / L"content" / name;
  std::error_code ec;
  fs::recursive_directory_iterator it(content, fs::directory_options::none, ec);
  for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    // Saves lie three levels down: in 5A55094E/00000001/career, "career" has depth 2. Recursion
    // stops there, so folders inside a save aren't taken for saves.
    if (it.depth() < 2) continue;
    it.disable_recursion_pending();
    std::error_code type_ec;
    if (!it->is_directory(type_ec) || it->is_symlink(type_ec)) continue;
    std::string key = PathToUtf8(it->path().lexically_relative(content));
    std::replace(key.begin(), key.end(), '\\', '/');
    if (!IsValidSaveKey(key)) continue;
    BundleOutcome outcome = BundleOutcome::Built;
    const std::string bundle = BuildSaveBundle(xuid, key, &outcome);
    if (!bundle.empty()) {
      saves.hashes[key] = Sha256Hex(bundle);
    } else if (outcome != BundleOutcome::NoFiles) {
      // Keeps a save that exists but can't be bundled, such as one over the size limit, apart from
      // a missing one, which would look deleted. A folder without files is in neither map.
      saves.unusable[key] = outcome;
    }
  }
  return saves;
}
