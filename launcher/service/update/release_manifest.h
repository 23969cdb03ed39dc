// The release manifest (manifest.txt), release versions and the base64 of the
// verifying key: plain text in, plain structures out.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One "file" line of the manifest.
struct ReleaseFile {
  std::string name;    // a plain file name inside the install folder
  std::string sha256;  // 64 characters as written; compared with lower-case digests
  uint64_t size = 0;
};

struct ReleaseManifest {
  std::string version;  // the last "version" line; empty when there is none
  std::vector<ReleaseFile> files;
};

// Parses manifest.txt. False on the first damaged "file" line, on a name
// used twice (letter case ignored) and on a version that can't be a folder name.
bool ParseReleaseManifest(std::string_view text, ReleaseManifest* manifest);

// Whether `name` may become a file or folder name directly inside the install
// folder: 1 to 100 bytes of ASCII letters, digits, "-", "." and "_"; not "."
// or ".."; no Windows device name (with or without extension); no trailing
// dot; not the self-update's own "update" or "backup"; no ".undone" ending.
bool IsSafeReleaseName(std::string_view name);

// "1.2.3" -> 1, 2, 3. Each piece reads like strtol in base 10 (saturating at
// the 32-bit range); a piece after the last "." counts only when not empty.
std::vector<int32_t> SplitVersion(std::string_view text);
// Whether `candidate` is a newer version than `current` (missing positions count as 0).
bool IsNewerVersion(std::string_view candidate, std::string_view current);

// Standard base64; characters outside the alphabet ("=" included) are skipped.
std::vector<uint8_t> DecodeBase64(std::string_view text);
