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
