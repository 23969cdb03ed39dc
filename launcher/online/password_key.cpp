/*
 * Derives a fixed-length hex key from an e-mail and password with the system's crypto library, and
 * wipes the raw bytes afterwards.
 */
#include "launcher/online/password_key.h"

#include <windows.h>
#include <bcrypt.h>

#include <cstdio>

std::string PreparePasswordKey(const std::string& email, const std::string& password) {
  // The e-mail goes in exactly as given, so another spelling, even in letter case, yields a
  // different key.
  const std::string salt = "tessaly-wonderkin:" + email;
  BCRYPT_ALG_HANDLE algorithm = nullptr;
  if (BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, BCRYPT_ALG_HANDLE_HMAC_FLAG) != 0) {
    return {};
  }
  unsigned char derived[32] = {};
  NTSTATUS status = BCryptDeriveKeyPBKDF2(
      algorithm, reinterpret_cast<PUCHAR>(const_cast<char*>(password.data())), static_cast<ULONG>(password.size()),
      reinterpret_cast<PUCHAR>(const_cast<char*>(salt.data())), static_cast<ULONG>(salt.size()), 600000, derived,
      sizeof(derived), 0);
  BCryptCloseAlgorithmProvider(algorithm, 0);
  std::string key;
  if (status == 0) {
    key.reserve(64);
    for (unsigned char b : derived) {
      // Two digits and the closing null; only the digits are appended.
      char hex[3];
      std::snprintf(hex, sizeof(hex), "%02x", b);
      key.append(hex, 2);
    }
  }
  SecureZeroMemory(derived, sizeof(derived));
  return key;
}
