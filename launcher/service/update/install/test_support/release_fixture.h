// Releases for the self-update tests, made in a folder (LAUNCHER_UPDATE_DIR):
// the files, manifest.txt, and manifest.txt.sig signed with a key made for
// the test run (BCrypt ECDSA P-256; the openssl-made signatures of the check
// tests show the verification itself).
#pragma once
#include <filesystem>
#include <map>
#include <string>

namespace updatetest {

// The public point of the test run's signing key, as 88 base64 characters.
std::string TestReleaseKey();
// Writes the release: `files` (name -> bytes) and a signed manifest of `version`.
void WriteRelease(const std::filesystem::path& folder, const std::string& version,
                  const std::map<std::string, std::string>& files);
// Writes files (name -> bytes) into a folder.
void WriteFiles(const std::filesystem::path& folder, const std::map<std::string, std::string>& files);
// Every regular file directly in `folder`, name -> bytes.
std::map<std::string, std::string> ReadFiles(const std::filesystem::path& folder);
std::string Sha256Text(const std::string& bytes);

}  // namespace updatetest
