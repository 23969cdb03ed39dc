#include "launcher/shell/folders/file_tools.h"

#include <windows.h>
#include <bcrypt.h>

#include <algorithm>

#ifndef BCRYPT_SHA256_ALG_HANDLE
#define BCRYPT_SHA256_ALG_HANDLE ((BCRYPT_ALG_HANDLE)0x00000041)
#endif

bool AvailableSpace(const std::filesystem::path& folder, uint64_t* bytes) {
  ULARGE_INTEGER available;
  if (!GetDiskFreeSpaceExW(folder.wstring().c_str(), &available, nullptr, nullptr)) return false;
  *bytes = available.QuadPart;
  return true;
}

bool Sha256Hex(const std::vector<uint8_t>& bytes, std::string* hex) {
  uint8_t digest[32];
  // BCryptHash takes a 32-bit length; feed larger inputs in pieces.
  BCRYPT_HASH_HANDLE hash = nullptr;
  if (BCryptCreateHash(BCRYPT_SHA256_ALG_HANDLE, &hash, nullptr, 0, nullptr, 0, 0) != 0) {
    return false;
  }
  bool ok = true;
  for (size_t done = 0; ok && done < bytes.size();) {
    const ULONG n = ULONG(std::min<size_t>(bytes.size() - done, 0x40000000));
    ok = BCryptHashData(hash, const_cast<PUCHAR>(bytes.data() + done), n, 0) == 0;
    done += n;
  }
  ok = ok && BCryptFinishHash(hash, digest, sizeof(digest), 0) == 0;
  BCryptDestroyHash(hash);
  if (!ok) return false;
  static const char kHex[] = "0123456789abcdef";
  hex->clear();
  for (uint8_t b : digest) {
    hex->push_back(kHex[b >> 4]);
    hex->push_back(kHex[b & 15]);
  }
  return true;
}

bool IsInsideFolder(const std::filesystem::path& folder, const std::filesystem::path& path) {
  const std::filesystem::path base = folder.lexically_normal();
  const std::filesystem::path relative = path.lexically_normal().lexically_relative(base);
  if (relative.empty() || relative.is_absolute() || relative.has_root_name()) return false;
  const std::wstring first = relative.begin()->wstring();
  return first != L".." && first != L".";
}
