#include "launcher/shell/folders/file_tools.h"

#include <windows.h>
#include <bcrypt.h>

#include <algorithm>

#ifndef BCRYPT_SHA256_ALG_HANDLE
#define BCRYPT_SHA256_ALG_HANDLE ((BCRYPT_ALG_HANDLE)0x00000041)
#endif

namespace {

bool RemoveEntry(const std::wstring& path, DWORD attributes) {
  if (attributes & FILE_ATTRIBUTE_READONLY) {
    SetFileAttributesW(path.c_str(), attributes & ~DWORD(FILE_ATTRIBUTE_READONLY));
  }
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return RemoveDirectoryW(path.c_str()) != 0;
  return DeleteFileW(path.c_str()) != 0;
}

// Empties a real folder (not a reparse point), then removes it.
bool RemoveFolder(const std::wstring& folder) {
  bool ok = true;
  WIN32_FIND_DATAW found;
  HANDLE find = FindFirstFileExW((folder + L"\\*").c_str(), FindExInfoBasic, &found,
                                 FindExSearchNameMatch, nullptr, 0);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = found.cFileName;
      if (name == L"." || name == L"..") continue;
      const std::wstring child = folder + L"\\" + name;
      const DWORD attributes = found.dwFileAttributes;
      if ((attributes & FILE_ATTRIBUTE_DIRECTORY) && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        ok = RemoveFolder(child) && ok;
      } else {
        ok = RemoveEntry(child, attributes) && ok;
      }
    } while (FindNextFileW(find, &found));
    FindClose(find);
  }
  return RemoveEntry(folder, FILE_ATTRIBUTE_DIRECTORY) && ok;
}

}  // namespace

bool RemoveTreeNoFollow(const std::filesystem::path& path) {
  const std::wstring text = path.wstring();
  const DWORD attributes = GetFileAttributesW(text.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    RemoveFolder(text);
  } else {
    RemoveEntry(text, attributes);
  }
  return GetFileAttributesW(text.c_str()) == INVALID_FILE_ATTRIBUTES;
}

bool AvailableSpace(const std::filesystem::path& folder, uint64_t* bytes) {
  ULARGE_INTEGER available;
  if (!GetDiskFreeSpaceExW(folder.wstring().c_str(), &available, nullptr, nullptr)) return false;
  *bytes = available.QuadPart;
  return true;
}

Sha256::Sha256() {
  BCRYPT_HASH_HANDLE hash = nullptr;
  ok_ = BCryptCreateHash(BCRYPT_SHA256_ALG_HANDLE, &hash, nullptr, 0, nullptr, 0, 0) == 0;
  hash_ = hash;
}

Sha256::~Sha256() {
  if (hash_) BCryptDestroyHash(static_cast<BCRYPT_HASH_HANDLE>(hash_));
}

void Sha256::Add(const uint8_t* bytes, size_t count) {
  // BCryptHashData takes a 32-bit length; feed larger inputs in pieces.
  for (size_t done = 0; ok_ && done < count;) {
    const ULONG n = ULONG(std::min<size_t>(count - done, 0x40000000));
    ok_ = BCryptHashData(static_cast<BCRYPT_HASH_HANDLE>(hash_), const_cast<PUCHAR>(bytes + done), n,
                         0) == 0;
    done += n;
  }
}

bool Sha256::Finish(uint8_t digest[32]) {
  ok_ = ok_ && BCryptFinishHash(static_cast<BCRYPT_HASH_HANDLE>(hash_), digest, 32, 0) == 0;
  const bool finished = ok_;
  ok_ = false;  // a finished hash object takes no more data
  return finished;
}

std::string DigestHex(const uint8_t digest[32]) {
  static const char kHex[] = "0123456789abcdef";
  std::string hex;
  for (int i = 0; i < 32; ++i) {
    hex.push_back(kHex[digest[i] >> 4]);
    hex.push_back(kHex[digest[i] & 15]);
  }
  return hex;
}

bool Sha256Hex(const std::vector<uint8_t>& bytes, std::string* hex) {
  Sha256 hash;
  hash.Add(bytes.data(), bytes.size());
  uint8_t digest[32];
  if (!hash.Finish(digest)) return false;
  *hex = DigestHex(digest);
  return true;
}

bool IsInsideFolder(const std::filesystem::path& folder, const std::filesystem::path& path) {
  const std::filesystem::path base = folder.lexically_normal();
  const std::filesystem::path relative = path.lexically_normal().lexically_relative(base);
  if (relative.empty() || relative.is_absolute() || relative.has_root_name()) return false;
  const std::wstring first = relative.begin()->wstring();
  return first != L".." && first != L".";
}
