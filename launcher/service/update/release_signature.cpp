/*
 * Decodes the public key, hashes the manifest, wraps the key in the blob that Windows CNG imports
 * and lets CNG check the signature. A step that fails returns false at once, so true can come only
 * from the final verification.
 */
#include "launcher/service/update/release_signature.h"

#include <windows.h>
#include <bcrypt.h>

#include <cstring>

#include "launcher/service/update/release_manifest.h"
#include "launcher/shell/folders/file_tools.h"

namespace {

// BCRYPT_ECCPUBLIC_BLOB for P-256: magic "ECS1", key length 32, then X and Y.
constexpr ULONG kEcdsaP256PublicMagic = 0x31534345;

// Both handles start null, so leaving midway releases just what was opened; the key goes before
// its provider.
struct VerifyHandles {
  BCRYPT_ALG_HANDLE provider = nullptr;
  BCRYPT_KEY_HANDLE key = nullptr;
  ~VerifyHandles() {
    if (key) BCryptDestroyKey(key);
    if (provider) BCryptCloseAlgorithmProvider(provider, 0);
  }
};

}  // namespace

bool VerifyReleaseSignature(const std::vector<uint8_t>& manifest, const std::vector<uint8_t>& signature,
                            std::string_view key_base64) {
  const std::vector<uint8_t> point = DecodeBase64(key_base64);
  // The fixed 64-byte copy and the length passed to CNG below rely on this check.
  if (point.size() != 64 || signature.size() != 64) return false;

  uint8_t digest[32];
  Sha256 hash;
  hash.Add(manifest.data(), manifest.size());
  if (!hash.Finish(digest)) return false;

  uint8_t blob[8 + 64];
  const ULONG header[2] = {kEcdsaP256PublicMagic, 32};
  std::memcpy(blob, header, sizeof(header));
  std::memcpy(blob + 8, point.data(), 64);

  VerifyHandles handles;
  if (BCryptOpenAlgorithmProvider(&handles.provider, BCRYPT_ECDSA_P256_ALGORITHM, nullptr, 0) != 0) {
    return false;
  }
  if (BCryptImportKeyPair(handles.provider, nullptr, BCRYPT_ECCPUBLIC_BLOB, &handles.key, blob,
                          sizeof(blob), 0) != 0) {
    return false;
  }
  // CNG takes the digest, not the message; the cast is there because its parameter isn't const.
  return BCryptVerifySignature(handles.key, nullptr, digest, sizeof(digest),
                               const_cast<PUCHAR>(signature.data()), 64, 0) == 0;
}
