/*
 * Reports free disk space and computes SHA-256 through the Windows CNG library. A Sha256 object
 * takes its data through Add and is ended by one Finish. ok_ carries a failure from step to step,
 * so checking the result of Finish is enough.
 */
#include "launcher/shell/folders/file_tools.h"

#include <windows.h>
#include <bcrypt.h>

#include <algorithm>

#include "launcher/shell/sha256/sha256.h"

#ifndef BCRYPT_SHA256_ALG_HANDLE
#define BCRYPT_SHA256_ALG_HANDLE ((BCRYPT_ALG_HANDLE)0x00000041)
#endif

// On failure *bytes is left unset; ImportGameIso then skips its check for room.
bool AvailableSpace(const std::filesystem::path& folder, uint64_t* bytes) {
  ULARGE_INTEGER available;
  if (!GetDiskFreeSpaceExW(folder.wstring().c_str(), &available, nullptr, nullptr)) return false;
  *bytes = available.QuadPart;
  return true;
}

Sha256::Sha256() {
  BCRYPT_HASH_HANDLE hash = nullptr;
  // With no buffer given, CNG allocates the hash object's memory itself; BCryptDestroyHash
  // releases it.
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
  // After an earlier failure or a first Finish, the && skips the call and digest isn't written.
  ok_ = ok_ && BCryptFinishHash(static_cast<BCRYPT_HASH_HANDLE>(hash_), digest, 32, 0) == 0;
  const bool finished = ok_;
  ok_ = false;  // a finished hash object takes no more data
  return finished;
}

std::string DigestHex(const uint8_t digest[32]) { return sha256::DigestHex(digest); }

bool Sha256Hex(const std::vector<uint8_t>& bytes, std::string* hex) {
  Sha256 hash;
  hash.Add(bytes.data(), bytes.size());
  uint8_t digest[32];
  if (!hash.Finish(digest)) return false;
  *hex = DigestHex(digest);
  return true;
}
