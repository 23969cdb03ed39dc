/*
 * Builds signed release folders: it writes the files, then a text manifest with the size and
 * SHA-256 of each, then a raw signature over the manifest's own SHA-256. One key pair serves the
 * whole process, so the public key given to the verifier matches signatures made earlier or later.
 * The manifest is built from the bytes passed in, so a test can alter a file on disk afterwards to
 * get a mismatch under a valid signature.
 */
#include "launcher/service/update/install/test_support/release_fixture.h"

#include <windows.h>
#include <bcrypt.h>

#include <cstring>
#include <mutex>
#include <vector>

#include "launcher/shell/folders/file_tools.h"
#include "runtime/log/text_convert.h"
#include "tests/support/run_program.h"

namespace updatetest {
namespace {

// Made on the first call and kept until the process ends. The pair can't sign or be exported
// before it is finalized.
BCRYPT_KEY_HANDLE SigningKey() {
  static BCRYPT_KEY_HANDLE key = [] {
    BCRYPT_ALG_HANDLE provider = nullptr;
    BCRYPT_KEY_HANDLE made = nullptr;
    BCryptOpenAlgorithmProvider(&provider, BCRYPT_ECDSA_P256_ALGORITHM, nullptr, 0);
    BCryptGenerateKeyPair(provider, &made, 256, 0);
    BCryptFinalizeKeyPair(made, 0);
    return made;
  }();
  return key;
}

// Three bytes become four 6-bit digits, padded with '=' at the end: the single byte 0x4D gives
// "TQ==".
std::string Base64(const uint8_t* bytes, size_t count) {
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < count; i += 3) {
    uint32_t v = uint32_t(bytes[i]) << 16;
    if (i + 1 < count) v |= uint32_t(bytes[i + 1]) << 8;
    if (i + 2 < count) v |= bytes[i + 2];
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += i + 1 < count ? kAlphabet[(v >> 6) & 63] : '=';
    out += i + 2 < count ? kAlphabet[v & 63] : '=';
  }
  return out;
}

}  // namespace

std::string TestReleaseKey() {
  uint8_t blob[8 + 64];
  ULONG size = 0;
  BCryptExportKey(SigningKey(), nullptr, BCRYPT_ECCPUBLIC_BLOB, blob, sizeof(blob), &size, 0);
  // The blob starts with an 8-byte header; the 32-byte X and Y that follow are the key text.
  return Base64(blob + 8, 64);
}

std::string Sha256Text(const std::string& bytes) {
  std::string hex;
  Sha256Hex(std::vector<uint8_t>(bytes.begin(), bytes.end()), &hex);
  return hex;
}

void WriteFiles(const std::filesystem::path& folder, const std::map<std::string, std::string>& files) {
  std::filesystem::create_directories(folder);
  for (const auto& [name, bytes] : files) testkit::WriteWholeFile(folder / Utf8ToWide(name), bytes);
}

void WriteRelease(const std::filesystem::path& folder, const std::string& version,
                  const std::map<std::string, std::string>& files) {
  WriteFiles(folder, files);
  std::string manifest = "version " + version + "\n";
  // The map iterates in name order, so the manifest is sorted by name.
  for (const auto& [name, bytes] : files) {
    manifest += "file " + name + " " + std::to_string(bytes.size()) + " " + Sha256Text(bytes) + "\n";
  }
  testkit::WriteWholeFile(folder / L"manifest.txt", manifest);
  uint8_t digest[32];
  Sha256 hash;
  hash.Add(reinterpret_cast<const uint8_t*>(manifest.data()), manifest.size());
  hash.Finish(digest);
  uint8_t signature[64];
  ULONG size = 0;
  BCryptSignHash(SigningKey(), nullptr, digest, 32, signature, 64, &size, 0);
  testkit::WriteWholeFile(folder / L"manifest.txt.sig", std::string(reinterpret_cast<char*>(signature), 64));
}

// A missing folder gives an empty map, and subfolders such as update and backup are left out.
std::map<std::string, std::string> ReadFiles(const std::filesystem::path& folder) {
  std::map<std::string, std::string> files;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->is_regular_file()) files[WideToUtf8(it->path().filename().wstring())] = testkit::ReadWholeFile(it->path());
  }
  return files;
}

}  // namespace updatetest
