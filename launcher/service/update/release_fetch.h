// The one fetcher of release files: from the release host over HTTPS, or from
// the folder named by LAUNCHER_UPDATE_DIR.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// Fetches release file `name` of `version` (empty: the latest release) into
// memory (appended) or into `file`. Reading stops once more than `max_bytes`
// have come, so an oversized answer holds max_bytes + 1 bytes and never
// passes its caller's size or digest check. A non-zero `expected_size`
// publishes the progress. Returns 200, another HTTP status (404 for a file
// missing in the local folder), -1 when the target file couldn't be written,
// or 0 when no answer came.
int FetchReleaseFile(const std::string& version, const std::string& name, std::vector<uint8_t>* memory,
                     const std::filesystem::path* file, uint64_t expected_size, uint64_t max_bytes);
